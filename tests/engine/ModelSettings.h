#pragma once

#include "engine/CompressorSettings.h"
#include "engine/GainCellModel.h"
#include "processor/ParameterRanges.h"

using ModelSettings = CompressorSettings;

// Every setting at its parameter's default, as a fresh plug-in has them.
inline ModelSettings defaultModelSettings()
{
    return ParameterRanges::defaultSettings();
}

// A model as the processor leaves it after prepare and the first block's mapping.
inline GainCellModel preparedModel (double sampleRate, const ModelSettings& s)
{
    GainCellModel model;
    model.setSampleRate (sampleRate);
    model.resetState();
    applyCompressorSettings (model, s);
    return model;
}
