#include "HalfBandFilterDesign.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
// Each branch is a cascade of first-order allpass sections in z^-2, one
// coefficient each. The delayed branch begins with the pure delay, which the
// polyphase split provides, so its first entry carries no section.
std::vector<float> sectionCoefficients (float transitionWidth, float stopbandDb)
{
    const auto design =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    std::vector<float> list;
    for (int i = 0; i < design.directPath.size(); ++i)
        list.push_back (design.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < design.delayedPath.size(); ++i)
        list.push_back (design.delayedPath.getObjectPointer (i)->coefficients[0]);
    return list;
}
} // namespace

StereoHalfBandOversampler::StageCoefficients HalfBandFilterDesign::stageCoefficients (int stage)
{
    // Narrower transitions and more stopband attenuation at the host rate,
    // where the band edge lies closest to the audio.
    const auto widthScale = stage == 0 ? 0.5f : 1.0f;
    const auto stageIndex = static_cast<float> (stage);

    StereoHalfBandOversampler::StageCoefficients coefficients;
    coefficients.up = sectionCoefficients (0.10f * widthScale, -90.0f + 10.0f * stageIndex);
    coefficients.down = sectionCoefficients (0.12f * widthScale, -75.0f + 10.0f * stageIndex);
    return coefficients;
}
