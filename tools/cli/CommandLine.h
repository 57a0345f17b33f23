#pragma once

#include <errno.h>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The command lines of our programs: "PROGRAM [COMMAND] [OPERAND] [--option VALUE]...". A command's table entry
// says which options it takes and what each value must be, and the parser refuses anything else before the
// command runs, so a command reads its options without checking their syntax again.

// What an option's value must be.
enum class OptionValue
{
    text,        // anything ("--out FILE", "--what static")
    number,      // one finite number ("--seconds 2.5")
    wholeNumber, // a whole number ("--block 512")
    numberList,  // one to `most` comma-separated finite numbers ("--sine 1000,-6")
    assignment,  // NAME=VALUE; may be given again, and every one is kept in order ("--set Ratio=4")
};

struct Option
{
    const char* name;
    OptionValue value = OptionValue::text;
    int most = 1; // the longest list a numberList option takes
};

class CommandLine;

// One command of a program. A program of several commands lists them in a table ("q9r-host render"); a program
// that is one command has no name of its own (nullptr).
struct Command
{
    const char* name;
    const char* operand;  // the argument that comes first ("BUNDLE"), or nullptr for none
    const char* synopsis; // the options, as the usage line shows them
    const char* summary;  // one line
    const char* details;  // the options, one per line, for --help
    std::vector<Option> options;
    int (*run) (const CommandLine&);
};

// A command line that passed the checks of its command's options.
class CommandLine
{
public:
    const std::string& operand() const { return operandText; }

    bool has (const std::string& name) const;

    // The text of the option's last value, or `fallback` when it is not given.
    std::string text (const std::string& name, const std::string& fallback = {}) const;

    // The option's value (`fallback` when it is not given); the option must be a number or whole number option.
    double number (const std::string& name, double fallback) const;
    long long wholeNumber (const std::string& name, long long fallback) const;

    // A numberList option's numbers; empty when it is not given.
    std::vector<double> numbers (const std::string& name) const;

    // Every value of an option, in the order given ("--set" assignments).
    std::vector<std::string> all (const std::string& name) const;

    // The value of text that is one finite number and nothing else (spaces
    // around it aside), or std::nullopt.
    static std::optional<double> parseNumber (const std::string& text);

    // Parses `arguments`, the words after the command's name, for `command`. False, with a message in `error`, for
    // a missing operand, an option the command does not take, an option without its value, or a value that is not
    // what the option takes.
    static bool parse (const Command& command, const std::vector<std::string>& arguments, CommandLine& parsed,
                       std::string& error);

private:
    std::string operandText;
    std::map<std::string, std::vector<std::string>> values;
};

namespace CommandLineProgram
{
// "usage: PROGRAM [COMMAND] OPERAND SYNOPSIS", the summary and the details of `command`.
std::string usage (const Command& command);

// Runs `command` on `arguments` (the words after its name): prints its usage for --help or -h; otherwise parses
// them, calls `start` with the parsed line (which sets up what the command needs and calls its run), and checks
// that standard output took everything printed. Returns the exit status: 0 on success, 1 when the command fails,
// 2 for a command line that cannot be understood.
int run (const Command& command, const std::vector<std::string>& arguments,
         int (*start) (const Command&, const CommandLine&));

// The program's arguments from `first` on.
std::vector<std::string> arguments (int argc, char** argv, int first);
} // namespace CommandLineProgram

// Every failure of our programs goes this way: "PROGRAM: message" on standard error, and exit status 1.
template <typename Message>
int fail (const Message& message)
{
    std::cerr << program_invocation_short_name << ": " << message << std::endl;
    return 1;
}

// Prints a line on standard output.
template <typename Text>
void print (const Text& text)
{
    std::cout << text << '\n';
}
