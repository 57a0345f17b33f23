#pragma once

#include "engine/CompressorSettings.h"
#include "engine/GainCellModel.h"

using ModelSettings = CompressorSettings;

// A model as the processor leaves it after prepare and the first block's mapping.
inline GainCellModel preparedModel (double sampleRate, const ModelSettings& s)
{
    GainCellModel model;
    model.setSampleRate (sampleRate);
    model.resetState();
    applyCompressorSettings (model, s);
    return model;
}
