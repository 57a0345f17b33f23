#pragma once

#include <juce_core/juce_core.h>

#include <map>

// Measures what the hosted plug-in does and prints the figures as CSV (to
// stdout, or to --out FILE):
//
//   q9r-host measure BUNDLE --what static [--from DBFS] [--to DBFS] [--step DB] [--seconds S]
//   q9r-host measure BUNDLE --what gain
//   q9r-host measure BUNDLE --what burst [--quiet DBFS] [--loud DBFS] [--burst-seconds S]
//                    [--tail-seconds S] [--window-ms MS]
//   q9r-host measure BUNDLE --what spectrum [--sine HZ,DBFS] [--seconds S] [--fft N]
//   q9r-host measure BUNDLE --what delay [--frequencies HZ,HZ,...]
//
// The delay is measured on a quiet tone; set a high threshold so that the
// compressor leaves it alone. Frequencies must rise and stay below half the
// sample rate.
//
// each with [--rate HZ] [--block N] [--set NAME=VALUE]... [--out FILE].
namespace MeasureCommand
{
// Runs the command with the parsed options and "name=value" parameter
// assignments; returns the process exit code.
int run (const juce::File& bundle, const std::map<juce::String, juce::String>& options,
         const juce::StringArray& assignments);
} // namespace MeasureCommand
