// The LV2 library as a host drives it through the raw LV2 interface: the
// descriptor, instantiation with and without the features a host may offer
// (urid:map is required, the block-length features are not), and run() with
// blocks of any length.
#include "AllocationCounter.h"
#include "ExactFloat.h"
#include "Primes.h"
#include "SeededNoise.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <ostream>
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

// The features a host passes to instantiate(); each can be left out. The
// block lengths that are set go into the opts:options feature.
struct HostFeatures
{
    bool uridMap = true;
    bool options = true;
    std::optional<int32_t> maxBlockLength = 512;
    std::optional<int32_t> nominalBlockLength;
    bool boundedBlockLength = true;
};

// What a host that bounds its blocks to `length` frames offers.
HostFeatures boundedTo (int32_t length)
{
    HostFeatures features;
    features.maxBlockLength = length;
    return features;
}

class Host
{
public:
    explicit Host (const HostFeatures& features)
        : maxBlockLength (features.maxBlockLength.value_or (0)),
          nominalBlockLength (features.nominalBlockLength.value_or (0))
    {
        const auto addOption = [this] (const char* key, const int32_t& value) {
            options.push_back (
                { LV2_OPTIONS_INSTANCE, 0, urids.map (key), sizeof (int32_t), urids.map (LV2_ATOM__Int), &value });
        };
        if (features.maxBlockLength)
            addOption (LV2_BUF_SIZE__maxBlockLength, maxBlockLength);
        if (features.nominalBlockLength)
            addOption (LV2_BUF_SIZE__nominalBlockLength, nominalBlockLength);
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

    // The features point into the host.
    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    LV2_Handle instantiate() const
    {
        return descriptor()->instantiate (descriptor(), sampleRate, Q9R_LV2_BUNDLE, featurePointers.data());
    }

    UridMap urids;

private:
    int32_t maxBlockLength, nominalBlockLength;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> featurePointers;
};

struct InstanceDeleter
{
    void operator() (void* handle) const { descriptor()->cleanup (handle); }
};
using Instance = std::unique_ptr<void, InstanceDeleter>;

// The largest single allocation that instantiating in a host with these
// features makes on this thread: the buffers the instance prepares grow with
// the block length it prepares for.
std::size_t largestAllocationToInstantiate (const HostFeatures& features)
{
    Host host (features);
    AllocationCounter::start();
    const Instance instance (host.instantiate());
    AllocationCounter::stop();
    return instance != nullptr ? AllocationCounter::largestSize() : 0;
}

// A running instance with its ports connected to buffers of our own.
class Runner
{
public:
    Runner (const HostFeatures& features, std::size_t capacity)
        : host (features),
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

    // Processes `length` frames starting at `start` of the connected buffers
    // and returns the allocations that run() made.
    int run (std::size_t start, uint32_t length)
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
        return AllocationCounter::allocationsDuring ([&] { descriptor()->run (instance.get(), length); });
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
    SeededNoise source (12345u);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto noise = source.next (1.0f);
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

// urid:map is the one feature the plug-in cannot do without.
TEST (Lv2Instantiate, RefusesAHostWithoutUridMap)
{
    ASSERT_NE (descriptor(), nullptr) << dlerror();

    HostFeatures everythingElse, nothingAtAll;
    everythingElse.uridMap = false;
    nothingAtAll = { false, false, std::nullopt, std::nullopt, false };

    for (const auto& features : { everythingElse, nothingAtAll })
    {
        Host host (features);
        const Instance instance (host.instantiate());
        EXPECT_EQ (instance, nullptr) << "host " << (features.options ? "with" : "without") << " other features";
    }
}

// Every other block-length feature is optional. The instance prepares for the
// host's maximum block length where the host names one, else for its nominal
// one, else for 4096 frames, and processes a longer block in pieces of that.
struct BlockLengthCase
{
    const char* name;
    HostFeatures features;
    int prepared;
};

std::ostream& operator<< (std::ostream& stream, const BlockLengthCase& c)
{
    return stream << c.name;
}

std::vector<BlockLengthCase> blockLengthCases()
{
    HostFeatures maxOnly, maxAndNominal, nominalOnly, zeroMax, emptyOptions, noOptions;
    maxOnly = { true, true, 1024, std::nullopt, false };
    maxAndNominal = { true, true, 2048, 256, false };
    nominalOnly = { true, true, std::nullopt, 768, false };
    zeroMax = { true, true, 0, 300, false };
    emptyOptions = { true, true, std::nullopt, std::nullopt, false };
    noOptions = { true, false, std::nullopt, std::nullopt, false };
    return { { "BoundedMaximum", boundedTo (512), 512 },
             { "MaximumWithoutBound", maxOnly, 1024 },
             { "MaximumBeforeNominal", maxAndNominal, 2048 },
             { "NominalOnly", nominalOnly, 768 },
             { "ZeroMaximumPassedOver", zeroMax, 300 },
             { "OptionsWithoutBlockLength", emptyOptions, 4096 },
             { "NoOptions", noOptions, 4096 } };
}

class Lv2BlockLength : public testing::TestWithParam<BlockLengthCase>
{};

// The instance prepares as it does in a host that bounds its blocks to the
// length it picked: its largest buffer is the same size.
TEST_P (Lv2BlockLength, PreparesForTheHostsLengthOrTheDefault)
{
    ASSERT_NE (descriptor(), nullptr) << dlerror();
    const auto& c = GetParam();

    const auto inThisHost = largestAllocationToInstantiate (c.features);
    ASSERT_NE (inThisHost, 0u) << "not instantiated";
    EXPECT_EQ (inThisHost, largestAllocationToInstantiate (boundedTo (c.prepared)));

    // The measure tells block lengths apart.
    EXPECT_GT (largestAllocationToInstantiate (boundedTo (2 * c.prepared)), inThisHost);
}

// Blocks of any length, longer ones too, give the output of a host that
// bounds its blocks to the prepared length and sends each of them in pieces of
// that length, without allocating.
TEST_P (Lv2BlockLength, ProcessesAnyBlockLengthAsPiecesOfThePreparedLength)
{
    ASSERT_NE (descriptor(), nullptr) << dlerror();
    const auto& c = GetParam();
    const auto prepared = (uint32_t) c.prepared;
    const uint32_t calls[] { 1, 64, prepared, 3 * prepared, 37 * prepared, (uint32_t) nextPrimeAbove (2 * c.prepared) };
    std::size_t frames = 0;
    for (const auto length : calls)
        frames += length;

    Runner inThisHost (c.features, frames);
    Runner bounded (boundedTo (c.prepared), frames);
    ASSERT_NE (inThisHost.instance, nullptr) << "not instantiated";
    ASSERT_NE (bounded.instance, nullptr);
    fillInput (inThisHost, frames);
    fillInput (bounded, frames);

    std::size_t start = 0;
    for (const auto length : calls)
    {
        EXPECT_EQ (inThisHost.run (start, length), 0) << "allocations in run() of " << length << " frames";
        for (uint32_t done = 0; done < length; done += prepared)
            bounded.run (start + done, std::min (prepared, length - done));
        start += length;
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& expected = bounded.out[channel];
        const auto& actual = inThisHost.out[channel];
        EXPECT_TRUE (ExactFloat::sameSamples (expected.data(), actual.data(), frames)) << "channel " << channel;

        // The comparison means something: the output is compressed signal.
        double inputEnergy = 0.0, outputEnergy = 0.0;
        for (std::size_t i = frames / 2; i < frames; ++i)
        {
            inputEnergy += (double) inThisHost.in[channel][i] * inThisHost.in[channel][i];
            outputEnergy += (double) actual[i] * actual[i];
        }
        EXPECT_GT (outputEnergy, 0.0);
        EXPECT_LT (outputEnergy, inputEnergy);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, Lv2BlockLength, testing::ValuesIn (blockLengthCases()),
                          [] (const testing::TestParamInfo<BlockLengthCase>& test) { return test.param.name; });
} // namespace
