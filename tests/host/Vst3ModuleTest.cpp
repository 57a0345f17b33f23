// The module as a VST3 host sees it before any framework is involved: its
// exported symbols, the factory, the class descriptions and createInstance.
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/iplugincompatibility.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <string>

using namespace Steinberg;

namespace
{
using ClassId = std::array<unsigned char, 16>;

const ClassId componentId { 'V', 'S', 'T', 'Q', '9', 'R', '1', 'q', '9', 'r', 0, 0, 0, 0, 0, 0 };
const ClassId controllerId { 'V', 'S', 'E', 'Q', '9', 'R', '1', 'q', '9', 'r', 0, 0, 0, 0, 0, 0 };
const ClassId compatibilityId {
    0xAB, 0xCD, 0xEF, 0x01, 0xC0, 0xDE, 0xF0, 0x0D, 'T', 'L', 'V', 'M', 'Q', '9', 'R', '1'
};

ClassId toClassId (const TUID tuid)
{
    ClassId id;
    std::memcpy (id.data(), tuid, id.size());
    return id;
}

std::string toUtf8 (const char16* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += static_cast<char> (*text); // every text here is ASCII
    return result;
}

class Module : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        handle = dlopen (Q9R_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        using EntryFn = bool (*) (void*);
        auto entry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (handle));

        getFactory = reinterpret_cast<GetFactoryFn> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    static void TearDownTestSuite()
    {
        if (factory != nullptr)
            factory->release();

        if (handle != nullptr)
        {
            using ExitFn = bool (*)();
            if (auto exitFn = reinterpret_cast<ExitFn> (dlsym (handle, "ModuleExit")))
            {
                EXPECT_TRUE (exitFn());
            }
        }
        // The module stays loaded: JUCE keeps threads and statics alive until exit.
    }

    template <typename Interface>
    static Interface* query (const TUID iid)
    {
        void* object = nullptr;
        if (factory->queryInterface (iid, &object) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (object);
    }

    using GetFactoryFn = IPluginFactory* (*) ();
    static inline void* handle = nullptr;
    static inline GetFactoryFn getFactory = nullptr;
    static inline IPluginFactory* factory = nullptr;
};

// A minimal in-memory IBStream for the compatibility JSON.
class MemoryStream : public IBStream
{
public:
    tresult PLUGIN_API queryInterface (const TUID queriedIid, void** obj) override
    {
        if (std::memcmp (queriedIid, FUnknown_iid, sizeof (TUID)) == 0
            || std::memcmp (queriedIid, IBStream_iid, sizeof (TUID)) == 0)
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        text.append (static_cast<const char*> (buffer), static_cast<size_t> (numBytes));
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (text.size());
        return kResultOk;
    }

    std::string text;
};

TEST (ModuleExports, OnlyTheThreeEntryPoints)
{
    const std::string command = std::string ("nm -D --defined-only '") + Q9R_MODULE_LIBRARY + "'";
    auto* pipe = popen (command.c_str(), "r");
    ASSERT_NE (pipe, nullptr);

    std::set<std::string> exported;
    char line[4096];
    while (std::fgets (line, sizeof (line), pipe) != nullptr)
    {
        std::string entry (line);
        entry.erase (entry.find_last_not_of ("\n") + 1);
        const auto name = entry.substr (entry.find_last_of (' ') + 1);
        exported.insert (name);
    }
    ASSERT_EQ (pclose (pipe), 0) << command;

    EXPECT_EQ (exported, (std::set<std::string> { "GetPluginFactory", "ModuleEntry", "ModuleExit" }));
}

TEST_F (Module, FactoryInfo)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Tolvenmark");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ (factory->getFactoryInfo (nullptr), kInvalidArgument);
}

TEST_F (Module, EveryCallMakesANewFactory)
{
    auto* another = getFactory();
    ASSERT_NE (another, nullptr);
    EXPECT_NE (another, factory);
    another->release();
}

struct ExpectedClass
{
    ClassId id;
    const char* category;
    const char* subCategories;
};

const ExpectedClass expectedClasses[] = {
    { componentId, "Audio Module Class", "Fx" },
    { controllerId, "Component Controller Class", "Fx" },
    { compatibilityId, "Plugin Compatibility Class", "" },
};

TEST_F (Module, ClassDescriptions)
{
    ASSERT_EQ (factory->countClasses(), 3);

    auto* factory2 = query<IPluginFactory2> (IPluginFactory2_iid);
    auto* factory3 = query<IPluginFactory3> (IPluginFactory3_iid);
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 index = 0; index < 3; ++index)
    {
        SCOPED_TRACE ("class " + std::to_string (index));
        const auto& expected = expectedClasses[index];

        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        EXPECT_EQ (toClassId (info.cid), expected.id);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Q9R");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_EQ (toClassId (info2.cid), expected.id);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.subCategories, expected.subCategories);
        EXPECT_STREQ (info2.name, "Q9R");
        EXPECT_STREQ (info2.vendor, "Tolvenmark");
        EXPECT_STREQ (info2.version, Q9R_VERSION);
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_EQ (info2.cardinality, PClassInfo::kManyInstances);

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        EXPECT_EQ (toClassId (infoW.cid), expected.id);
        EXPECT_EQ (toUtf8 (infoW.name), "Q9R");
        EXPECT_EQ (toUtf8 (infoW.vendor), "Tolvenmark");
        EXPECT_EQ (toUtf8 (infoW.version), Q9R_VERSION);
        EXPECT_EQ (toUtf8 (infoW.sdkVersion), "VST 3.7.12");
        EXPECT_STREQ (infoW.subCategories, expected.subCategories);
        EXPECT_EQ (infoW.classFlags, 0u);
    }

    EXPECT_EQ (factory->getClassInfo (0, nullptr), kInvalidArgument);
    EXPECT_EQ (factory2->getClassInfo2 (0, nullptr), kInvalidArgument);
    EXPECT_EQ (factory3->getClassInfoUnicode (0, nullptr), kInvalidArgument);

    factory2->release();
    factory3->release();
}

TEST_F (Module, CreateInstanceResults)
{
    void* object = &object;
    ASSERT_EQ (factory->createInstance (reinterpret_cast<FIDString> (componentId.data()), Vst::IComponent_iid, &object),
               kResultOk);
    ASSERT_NE (object, nullptr);
    static_cast<Vst::IComponent*> (object)->release();

    object = &object;
    ASSERT_EQ (
        factory->createInstance (reinterpret_cast<FIDString> (controllerId.data()), Vst::IEditController_iid, &object),
        kResultOk);
    ASSERT_NE (object, nullptr);
    static_cast<Vst::IEditController*> (object)->release();

    const ClassId unknownId { 'N', 'O', 'T', 'A', 'C', 'L', 'A', 'S', 'S', 0, 0, 0, 0, 0, 0, 1 };
    const TUID zeroIid {};

    struct Failing
    {
        const char* what;
        const void* classId;
        const char* iid;
        tresult expected;
    };
    const Failing cases[] = {
        { "unknown class", unknownId.data(), Vst::IComponent_iid, kNoInterface },
        { "unsupported interface", componentId.data(), IPluginFactory_iid, kNoInterface },
        { "null class id", nullptr, Vst::IComponent_iid, kInvalidArgument },
        { "all-zero interface id", componentId.data(), zeroIid, kInvalidArgument },
    };

    for (const auto& c : cases)
    {
        object = &object;
        EXPECT_EQ (factory->createInstance (static_cast<FIDString> (c.classId), c.iid, &object), c.expected) << c.what;
        EXPECT_EQ (object, nullptr) << c.what;
    }
}

TEST_F (Module, CompatibilityClassDeclaresNoOlderClasses)
{
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (reinterpret_cast<FIDString> (compatibilityId.data()), IPluginCompatibility_iid,
                                        &object),
               kResultOk);
    auto* compatibility = static_cast<IPluginCompatibility*> (object);

    MemoryStream stream;
    ASSERT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    std::string compact;
    for (const char c : stream.text)
        if (! std::isspace (static_cast<unsigned char> (c)))
            compact += c;
    EXPECT_EQ (compact, "[]");
    compatibility->release();
}
// A host may offer the keys its window receives to the plug-in's view first
// and act on them only when the view declines. The editor uses no keys that
// way (typing into a value box goes through its own window), so it declines
// every one, and the host's shortcuts keep working.
TEST_F (Module, TheEditorViewDeclinesTheKeysAHostOffersIt)
{
    const auto create = [] (const ClassId& id, const char* iid) -> FUnknown* {
        void* object = nullptr;
        factory->createInstance (reinterpret_cast<FIDString> (id.data()), iid, &object);
        return static_cast<FUnknown*> (object);
    };

    auto* component = static_cast<Vst::IComponent*> (create (componentId, Vst::IComponent_iid));
    auto* controller = static_cast<Vst::IEditController*> (create (controllerId, Vst::IEditController_iid));
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    // Connected as a host connects them, so the controller finds the processor.
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint)),
               kResultOk);
    ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint)),
               kResultOk);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    auto* view = controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);

    // The SDK's virtual key codes (keycodes.h, which JUCE's copy of the SDK leaves out).
    constexpr int16 keyReturn = 4, keyEscape = 6, keySpace = 7, keyLeft = 11, keyUp = 12;

    const struct
    {
        const char* name;
        char16 character;
        int16 keyCode;
    } keys[] = {
        { "space", u' ', keySpace }, { "q", u'q', 0 },   { "m", u'm', 0 },           { "8", u'8', 0 },
        { "left", 0, keyLeft },      { "up", 0, keyUp }, { "return", 0, keyReturn }, { "escape", 0, keyEscape },
    };

    for (const auto& key : keys)
    {
        EXPECT_EQ (view->onKeyDown (key.character, key.keyCode, 0), kResultFalse) << key.name << " pressed";
        EXPECT_EQ (view->onKeyUp (key.character, key.keyCode, 0), kResultFalse) << key.name << " released";
    }

    view->release();
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
}
} // namespace
