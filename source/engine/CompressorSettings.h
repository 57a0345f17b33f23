#pragma once

#include "GainCellModel.h"

// The user's settings in their own units, as the plug-in's parameters hold
// them, with the parameters' defaults.
struct CompressorSettings
{
    float ratio = 6.0f;      // 2 .. 10
    float threshold = 0.0f;  // dB, -40 .. 10
    float attack = 5.0f;     // 0 .. 10
    float release = 5.0f;    // 0 .. 10
    int arMode = 2;          // 0 "Fixed", 1 "Fixed/Manual", 2 "Manual"
    float outputGain = 0.0f; // dB, -24 .. 24
};

// Maps the settings onto the model's block fields through the curve tables.
// The attack and release steps are scaled from 44.1 kHz to the model's current
// rate, so the model's rate must be set first.
void applyCompressorSettings (GainCellModel& model, const CompressorSettings& settings) noexcept;
