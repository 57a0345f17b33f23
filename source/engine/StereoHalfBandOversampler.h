#pragma once

#include "FloatLanes.h"

#include <cstdint>
#include <vector>

// 4x up- and down-sampling of a stereo signal through two cascaded 2x stages of
// half-band polyphase allpass filters.
//
// Each 2x stage splits its allpass sections into a direct branch (the even
// phase) and a delayed branch (the odd phase). The left and right channel of
// both branches run together in four float lanes (FloatLanes.h), laid out
// [left even, right even, left odd, right odd]: that is two consecutive stereo
// frames, so the oversampled signal is kept interleaved (L R L R ...).
//
// Every lane performs the same single-precision operations in the same order
// as running the channels and branches one after another, so the results are
// the same to the bit; states whose magnitude is at most 1e-8 are cleared
// after each pass, as such filters commonly do to stay out of denormals.
//
// A build with its lanes forced to scalar code gets a namespace of its own, so
// that the tests can link it beside the native build and compare the two.
#if defined(Q9R_ENGINE_SCALAR_LANES)
inline namespace scalarlanes
{
#endif
class StereoHalfBandOversampler
{
public:
    // Allpass coefficients of one 2x stage, direct branch first: the first
    // (count + 1) / 2 belong to the direct branch, the rest to the delayed one.
    struct StageCoefficients
    {
        std::vector<float> up;
        std::vector<float> down;
    };

    static constexpr int factor = 4;

    // Takes the coefficients of the host-rate stage and of the 2x stage and
    // sizes the buffer for up to maxBlockSize host frames. Allocates; clears
    // the state.
    void prepare (const StageCoefficients& hostRateStage, const StageCoefficients& doubleRateStage, int maxBlockSize);
    void reset() noexcept;

    // Upsamples numFrames host frames (at most maxBlockSize) into the 4x
    // buffer and returns it: factor * numFrames interleaved stereo frames.
    float* processUp (const float* left, const float* right, int numFrames) noexcept;

    // Downsamples the first factor * numFrames frames of the 4x buffer into
    // numFrames host frames.
    void processDown (float* left, float* right, int numFrames) noexcept;

    // Downsamples numFrames host frames whose 4x input is one constant frame
    // (left, right) throughout, without reading the buffer. Once a host frame
    // leaves the whole downsampling state exactly as it was, every further
    // frame repeats its output, which is then copied instead of computed. A
    // call that starts from the same state with the same input and length as
    // the previous such call gives the same output and end state, which are
    // then copied too (tiny states may never settle within a block, but the
    // clearing after each pass brings them back to the same start).
    void processDownConstant (float inLeft, float inRight, float* left, float* right, int numFrames) noexcept;

    // True when every filter state of the upsampling (or downsampling) side
    // holds exactly +0. Exact zeros into such filters give exact +0 out and
    // leave the state as it is, so the caller may skip the filters then.
    bool upStateIsZero() const noexcept;
    bool downStateIsZero() const noexcept;

    float* oversampledFrames() noexcept { return buffer.data(); }

private:
    using Lanes = floatlanes::Lanes;

    // One branch pair of allpass sections: lane coefficients, lane states and
    // the lanes that hold a real section (a lone last direct section leaves
    // the delayed lanes unused).
    struct Cascade
    {
        // Sections per branch; the designs in use have far fewer, and longer
        // coefficient lists are cut to this.
        static constexpr int maxSections = 12;

        Lanes coefficients[maxSections] {};
        Lanes states[maxSections] {};
        Lanes usedLanes[maxSections] {};
        int count = 0;
        bool lastIsDirectOnly = false;

        void setCoefficients (const std::vector<float>& list);
        void clear() noexcept;
        void snapToZero() noexcept;
        bool isZero() const noexcept;
        bool sameStates (const Lanes* other) const noexcept;
        inline Lanes process (Lanes input) noexcept;
    };

    Cascade hostRateUp, doubleRateUp, hostRateDown, doubleRateDown;

    // The delayed branch's previous output of each downsampling stage, in the
    // two low lanes.
    Lanes hostRateDelay = floatlanes::zero();
    Lanes doubleRateDelay = floatlanes::zero();

    // The downsampling state: the sections' states of both stages and the two
    // delays.
    struct DownState
    {
        Lanes hostRate[Cascade::maxSections];
        Lanes doubleRate[Cascade::maxSections];
        Lanes delays;
    };
    DownState captureDownState() const noexcept;
    bool downStateEquals (const DownState& other) const noexcept;

    // One host frame of downsampling: four 4x frames, two to a register, go
    // through the 2x stage and then the host-rate stage. The delayed branches'
    // previous outputs are carried in and out through the two references; the
    // host frame comes back in the two low lanes (left, right).
    inline Lanes downsampleFrame (Lanes firstFrames, Lanes secondFrames, Lanes& doubleRatePrevious,
                                  Lanes& hostRatePrevious) noexcept;

    // Ends a downsampling pass: keeps its delays and clears the tiny states.
    void finishDownPass (Lanes doubleRatePrevious, Lanes hostRatePrevious) noexcept;

    // The last constant-input call: its input, length, start and end state,
    // and output.
    struct ConstantRun
    {
        bool valid = false;
        std::uint32_t inLeftBits = 0, inRightBits = 0;
        int numFrames = 0;
        DownState start {}, end {};
        std::vector<float> left, right;
    };
    ConstantRun lastConstantRun;

    std::vector<float> buffer;
    int maxFrames = 0;
};
#if defined(Q9R_ENGINE_SCALAR_LANES)
} // namespace scalarlanes
#endif
