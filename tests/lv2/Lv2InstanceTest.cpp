// The LV2 library as a host drives it through the raw LV2 interface: the
// descriptor, instantiation with and without the features the plug-in
// requires, and run() with blocks longer than the host declared.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* pluginUri = "urn:tolvenmark:q9r";
constexpr double sampleRate = 48000.0;

// Port indices as the bundle's dsp.ttl declares them.
enum Port : uint32_t
{
    audioInLeft = 0,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    controlIn,
    controlOut,
    latency,
    freeWheeling,
    enabled
};

const LV2_Descriptor* descriptor()
{
    static void* const library = dlopen (Q9R_LV2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr;
}

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) (i + 1);
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri) {
                              return static_cast<UridMap*> (handle)->map (uri);
                          } };

private:
    std::vector<std::string> uris;
};

// The features a host passes to instantiate(); each can be left out.
struct HostFeatures
{
    bool uridMap = true;
    bool options = true;
    bool maxBlockLengthOption = true;
    bool boundedBlockLength = true;
    int32_t maxBlockLength = 512;
};

class Host
{
public:
    explicit Host (const HostFeatures& features)
        : maxBlockLength (features.maxBlockLength)
    {
        if (features.maxBlockLengthOption)
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                                 urids.map (LV2_ATOM__Int), &maxBlockLength });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        if (features.uridMap)
            featureList.push_back ({ LV2_URID__map, &urids.feature });
        if (features.options)
            featureList.push_back ({ LV2_OPTIONS__options, options.data() });
        if (features.boundedBlockLength)
            featureList.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });
        for (auto& feature : featureList)
            featurePointers.push_back (&feature);
        featurePointers.push_back (nullptr);
    }

    LV2_Handle instantiate() const
    {
        return descriptor()->instantiate (descriptor(), sampleRate, Q9R_LV2_BUNDLE, featurePointers.data());
    }

    UridMap urids;

private:
    int32_t maxBlockLength;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> featurePointers;
};

struct InstanceDeleter
{
    void operator() (void* handle) const { descriptor()->cleanup (handle); }
};
using Instance = std::unique_ptr<void, InstanceDeleter>;

// A running instance with its ports connected to buffers of our own.
class Runner
{
public:
    Runner (int maxBlockLength, std::size_t capacity)
        : host (HostFeatures { true, true, true, true, maxBlockLength }),
          instance (host.instantiate())
    {
        if (instance == nullptr)
            return;
        for (auto& channel : in)
            channel.assign (capacity, 0.0f);
        for (auto& channel : out)
            channel.assign (capacity, 0.0f);
        controlInput.atom = { (uint32_t) sizeof (LV2_Atom_Sequence_Body), host.urids.map (LV2_ATOM__Sequence) };
        controlInput.body = { 0, 0 };
        controlOutput.resize (16384 / sizeof (uint64_t));

        const auto connect = [this] (uint32_t port, void* data) {
            descriptor()->connect_port (instance.get(), port, data);
        };
        connect (audioInLeft, in[0].data());
        connect (audioInRight, in[1].data());
        connect (audioOutLeft, out[0].data());
        connect (audioOutRight, out[1].data());
        connect (controlIn, &controlInput);
        connect (controlOut, controlOutput.data());
        connect (latency, &latencyValue);
        connect (freeWheeling, &freeWheelingValue);
        connect (enabled, &enabledValue);
        descriptor()->activate (instance.get());
    }

    ~Runner()
    {
        if (instance != nullptr)
            descriptor()->deactivate (instance.get());
    }

    // Processes `length` frames starting at `start` of the connected buffers.
    void run (std::size_t start, uint32_t length)
    {
        const auto connect = [this] (uint32_t port, float* data) {
            descriptor()->connect_port (instance.get(), port, data);
        };
        connect (audioInLeft, in[0].data() + start);
        connect (audioInRight, in[1].data() + start);
        connect (audioOutLeft, out[0].data() + start);
        connect (audioOutRight, out[1].data() + start);

        // The output sequence is given its capacity before every run.
        auto* sequence = reinterpret_cast<LV2_Atom*> (controlOutput.data());
        sequence->size = (uint32_t) (controlOutput.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        sequence->type = host.urids.map (LV2_ATOM__Chunk);
        descriptor()->run (instance.get(), length);
    }

    Host host;
    Instance instance;
    std::vector<float> in[2], out[2];

private:
    LV2_Atom_Sequence controlInput {};
    std::vector<uint64_t> controlOutput;
    float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
};

// Loud noise and a low tone, so the compressor works hard and both channels differ.
void fillInput (Runner& runner, std::size_t frames)
{
    uint32_t state = 12345u;
    for (std::size_t i = 0; i < frames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const auto noise = (float) (state >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
        const auto tone = (float) std::sin (2.0 * 3.14159265358979323846 * 110.0 * (double) i / sampleRate);
        runner.in[0][i] = 0.7f * noise;
        runner.in[1][i] = 0.5f * tone + 0.2f * noise;
    }
}

TEST (Lv2Descriptor, NamesThePluginUriAndOffersItsState)
{
    const auto* lv2 = descriptor();
    ASSERT_NE (lv2, nullptr) << dlerror();
    EXPECT_STREQ (lv2->URI, pluginUri);
    EXPECT_NE (lv2->extension_data (LV2_STATE__interface), nullptr);
    EXPECT_EQ (lv2->extension_data ("urn:tolvenmark:q9r:no-such-extension"), nullptr);
}

TEST (Lv2Instantiate, RefusesHostsThatLackARequiredFeature)
{
    ASSERT_NE (descriptor(), nullptr) << dlerror();

    struct Case
    {
        const char* missing;
        HostFeatures features;
        bool accepted;
    };
    HostFeatures all, noMap, noOptions, noMaxBlockLength, noBoundedBlockLength;
    noMap.uridMap = false;
    noOptions.options = false;
    noMaxBlockLength.maxBlockLengthOption = false;
    noBoundedBlockLength.boundedBlockLength = false;
    const Case cases[] { { "nothing", all, true },
                         { "urid:map", noMap, false },
                         { "opts:options", noOptions, false },
                         { "the bufs:maxBlockLength option", noMaxBlockLength, false },
                         { "bufs:boundedBlockLength", noBoundedBlockLength, false } };

    for (const auto& c : cases)
    {
        Host host (c.features);
        const Instance instance (host.instantiate());
        EXPECT_EQ (instance != nullptr, c.accepted) << "host lacking " << c.missing;
    }
}

// A host that declared a maximum block length and then runs longer blocks
// breaks its promise; the plug-in still processes the whole block, exactly as
// it processes the same samples in blocks of the declared length.
TEST (Lv2Run, BlocksLongerThanDeclaredGiveTheSameOutputAsDeclaredBlocks)
{
    ASSERT_NE (descriptor(), nullptr) << dlerror();
    constexpr int declared = 64;
    constexpr std::size_t frames = 8192;

    Runner inPieces (declared, frames);
    Runner inOneGo (declared, frames);
    ASSERT_NE (inPieces.instance, nullptr);
    ASSERT_NE (inOneGo.instance, nullptr);
    fillInput (inPieces, frames);
    fillInput (inOneGo, frames);

    for (std::size_t start = 0; start < frames; start += declared)
        inPieces.run (start, declared);
    // One declared block, then blocks of 20, 32 and 64 times the declared length.
    const uint32_t lengths[] { declared, 1280, 2048, 4096, (uint32_t) (frames - declared - 1280 - 2048 - 4096) };
    std::size_t start = 0;
    for (const auto length : lengths)
    {
        inOneGo.run (start, length);
        start += length;
    }
    ASSERT_EQ (start, frames);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& expected = inPieces.out[channel];
        const auto& actual = inOneGo.out[channel];
        EXPECT_EQ (std::memcmp (expected.data(), actual.data(), frames * sizeof (float)), 0)
            << "channel " << channel << " differs";

        // The comparison means something: the output is compressed signal.
        double inputEnergy = 0.0, outputEnergy = 0.0;
        for (std::size_t i = frames / 2; i < frames; ++i)
        {
            inputEnergy += (double) inOneGo.in[channel][i] * inOneGo.in[channel][i];
            outputEnergy += (double) actual[i] * actual[i];
        }
        EXPECT_GT (outputEnergy, 0.0);
        EXPECT_LT (outputEnergy, inputEnergy);
    }
}
} // namespace
