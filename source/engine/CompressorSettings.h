#pragma once

#include "GainCellModel.h"

// The user's settings in their own units, as the plug-in's parameters hold
// them (their ranges and defaults are the processor's).
struct CompressorSettings
{
    float ratio = 0.0f;
    float threshold = 0.0f; // dB
    float attack = 0.0f;
    float release = 0.0f;
    int arMode = 0;          // 0 "Fixed", 1 "Fixed/Manual", 2 "Manual"
    float outputGain = 0.0f; // dB
};

// Maps the settings onto the model's block fields through the curve tables.
// The attack and release steps are scaled from 44.1 kHz to the model's current
// rate, so the model's rate must be set first.
void applyCompressorSettings (GainCellModel& model, const CompressorSettings& settings) noexcept;
