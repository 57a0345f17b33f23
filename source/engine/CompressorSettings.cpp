#include "CompressorSettings.h"

#include <cmath>

void applyCompressorSettings (GainCellModel& model, const CompressorSettings& settings) noexcept
{
    const float normalisedRatio = (settings.ratio - 2.0f) * 0.125f;
    model.ratioCurve = GainCellModel::interpolateExp (normalisedRatio, GainCellModel::table3Exp, false);
    model.ratioMakeupGain = GainCellModel::interpolateExp (normalisedRatio, GainCellModel::table10Exp, false);

    // The attack and release tables hold per-sample steps at 44.1 kHz.
    const float rateScale = 44100.0f / static_cast<float> (model.sampleRate);
    model.attackStep = GainCellModel::interpolateLin (settings.attack * 0.1f, GainCellModel::table8Lin, 46) * rateScale;
    model.releaseStep =
        rateScale * GainCellModel::interpolateLin (settings.release * 0.1f, GainCellModel::table9Lin, 24);

    model.feedbackMix = GainCellModel::interpolateLin (model.ratioCurve, GainCellModel::table4Lin, 24);
    model.timingMode = settings.arMode <= 0 ? 0 : (settings.arMode == 1 ? 1 : 2);
    model.detectorGain = std::pow (10.0f, (-40.0f - settings.threshold) / 20.0f);
    model.outputGainLinear = std::pow (10.0f, (settings.outputGain - 30.0f) / 20.0f);
}
