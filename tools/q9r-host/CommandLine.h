#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <map>
#include <optional>
#include <vector>

// The parsed command line of one q9r-host command, and the table entry that
// describes a command: its name, how it is called, what it does and the
// options it takes. Every command lives in a file of its own and is listed in
// main.cpp's table.
struct CommandLine
{
    juce::String command;
    juce::File bundle;
    std::map<juce::String, juce::String> options;
    juce::StringArray assignments; // "--set NAME=VALUE", in order

    bool has (const char* name) const;
    juce::String option (const char* name, const juce::String& fallback = {}) const;
    juce::File fileOption (const char* name) const;

    // The option's value as a finite number (`fallback` when the option is
    // absent), or std::nullopt with a message in `error` for text that is not one.
    std::optional<double> numberOption (const char* name, double fallback, juce::String& error) const;

    // Whether an option that is given holds one to `most` comma-separated
    // numbers ("1000,-6"); false with a message in `error` when it does not.
    bool checkNumberList (const char* name, int most, juce::String& error) const;
};

struct Command
{
    const char* name;
    const char* synopsis; // the options after "q9r-host NAME BUNDLE"
    const char* summary;  // one line
    const char* details;  // the options, one per line, for "q9r-host NAME --help"
    std::vector<const char*> options;
    int (*run) (const CommandLine&);
};

namespace CommandLineParsing
{
// Parses "COMMAND BUNDLE [--option VALUE]..." for `command`; false with the
// reason in `error` for a missing bundle, an option the command does not take
// or an option without its value.
bool parse (const Command& command, const juce::StringArray& arguments, CommandLine& parsed, juce::String& error);
} // namespace CommandLineParsing

// Reports an error on stderr as "q9r-host: message" and returns exit code 1.
int fail (const juce::String& message);

// Prints a line on stdout.
void print (const juce::String& text);
