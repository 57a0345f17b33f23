#pragma once

#include "engine/GainCellModel.h"

#include <cmath>

// Parameter values as the processor reads them, with their defaults.
struct ModelSettings
{
    float ratio = 6.0f;
    float threshold = 0.0f;
    float attack = 5.0f;
    float release = 5.0f;
    int arMode = 2;
    float outputGain = 0.0f;
};

// The processor's per-block mapping from parameters to the model's block fields.
inline void applyBlockFields (GainCellModel& model, const ModelSettings& s)
{
    const float normalisedRatio = (s.ratio - 2.0f) * 0.125f;
    model.ratioCurve = GainCellModel::interpolateExp (normalisedRatio, GainCellModel::table3Exp, false);
    model.ratioMakeupGain = GainCellModel::interpolateExp (normalisedRatio, GainCellModel::table10Exp, false);

    const float rateScale = 44100.0f / static_cast<float> (model.sampleRate);
    model.attackStep = GainCellModel::interpolateLin (s.attack * 0.1f, GainCellModel::table8Lin, 46) * rateScale;
    model.releaseStep = rateScale * GainCellModel::interpolateLin (s.release * 0.1f, GainCellModel::table9Lin, 24);
    model.feedbackMix = GainCellModel::interpolateLin (model.ratioCurve, GainCellModel::table4Lin, 24);
    model.timingMode = s.arMode <= 0 ? 0 : (s.arMode == 1 ? 1 : 2);
    model.detectorGain = std::pow (10.0f, (-40.0f - s.threshold) / 20.0f);
    model.outputGainLinear = std::pow (10.0f, (s.outputGain - 30.0f) / 20.0f);
}

// A model as the processor leaves it after prepare and the first block's mapping.
inline GainCellModel preparedModel (double sampleRate, const ModelSettings& s)
{
    GainCellModel model;
    model.setSampleRate (sampleRate);
    model.resetState();
    applyBlockFields (model, s);
    return model;
}
