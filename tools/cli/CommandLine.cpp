#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace
{
std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    const auto last = text.find_last_not_of (" \t");
    return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
}
} // namespace

std::optional<double> CommandLine::parseNumber (const std::string& text)
{
    const auto number = trimmed (text);
    char* end = nullptr;
    const auto value = std::strtod (number.c_str(), &end);

    if (number.empty() || end != number.c_str() + number.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

namespace
{
std::optional<long long> parseWholeNumber (const std::string& text)
{
    const auto number = trimmed (text);
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtoll (number.c_str(), &end, 10);

    if (number.empty() || end != number.c_str() + number.size() || errno == ERANGE)
        return std::nullopt;

    return value;
}

std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;

    for (auto end = text.find (separator); end != std::string::npos; end = text.find (separator, start))
    {
        parts.push_back (text.substr (start, end - start));
        start = end + 1;
    }

    parts.push_back (text.substr (start));
    return parts;
}

std::optional<std::vector<double>> parseNumberList (const std::string& text, int most)
{
    std::vector<double> numbers;

    for (const auto& part : split (text, ','))
    {
        const auto number = CommandLine::parseNumber (part);

        if (! number)
            return std::nullopt;

        numbers.push_back (*number);
    }

    if (numbers.size() > static_cast<size_t> (most))
        return std::nullopt;

    return numbers;
}

// Why `value` is not what `option` takes; empty when it is.
std::string checkValue (const Option& option, const std::string& value)
{
    const auto quoted = "'" + value + "'";

    switch (option.value)
    {
        case OptionValue::text: return {};
        case OptionValue::number:
            return CommandLine::parseNumber (value) ? std::string()
                                                    : std::string (option.name) + " takes a number, not " + quoted;
        case OptionValue::wholeNumber:
            return parseWholeNumber (value) ? std::string()
                                            : std::string (option.name) + " takes a whole number, not " + quoted;
        case OptionValue::numberList:
            return parseNumberList (value, option.most)
                       ? std::string()
                       : std::string (option.name) + " takes up to " + std::to_string (option.most)
                             + " comma-separated numbers, not " + quoted;
        case OptionValue::assignment:
        {
            const auto equals = value.find ('=');
            return equals != std::string::npos && equals > 0
                       ? std::string()
                       : std::string (option.name) + " takes NAME=VALUE, not " + quoted;
        }
    }

    return {};
}

std::string commandName (const Command& command)
{
    return command.name != nullptr ? std::string (command.name) : std::string (program_invocation_short_name);
}

std::string invocation (const Command& command)
{
    auto text = std::string (program_invocation_short_name);
    if (command.name != nullptr)
        text += std::string (" ") + command.name;
    return text;
}
} // namespace

bool CommandLine::has (const std::string& name) const
{
    return values.find (name) != values.end();
}

std::string CommandLine::text (const std::string& name, const std::string& fallback) const
{
    const auto found = values.find (name);
    return found != values.end() ? found->second.back() : fallback;
}

double CommandLine::number (const std::string& name, double fallback) const
{
    return has (name) ? CommandLine::parseNumber (text (name)).value_or (fallback) : fallback;
}

long long CommandLine::wholeNumber (const std::string& name, long long fallback) const
{
    return has (name) ? parseWholeNumber (text (name)).value_or (fallback) : fallback;
}

std::vector<double> CommandLine::numbers (const std::string& name) const
{
    return has (name) ? parseNumberList (text (name), std::numeric_limits<int>::max()).value_or (std::vector<double>())
                      : std::vector<double>();
}

std::vector<std::string> CommandLine::all (const std::string& name) const
{
    const auto found = values.find (name);
    return found != values.end() ? found->second : std::vector<std::string>();
}

bool CommandLine::parse (const Command& command, const std::vector<std::string>& arguments, CommandLine& parsed,
                         std::string& error)
{
    size_t next = 0;

    if (command.operand != nullptr)
    {
        if (arguments.empty() || arguments[0].rfind ("--", 0) == 0)
        {
            error = commandName (command) + " needs a " + command.operand;
            return false;
        }

        parsed.operandText = arguments[next++];
    }

    while (next < arguments.size())
    {
        const auto& name = arguments[next++];
        const auto option = std::find_if (command.options.begin(), command.options.end(),
                                          [&name] (const Option& known) { return name == known.name; });

        if (name.rfind ("--", 0) != 0 || option == command.options.end())
        {
            error = commandName (command) + " does not take '" + name + "' (see " + invocation (command) + " --help)";
            return false;
        }

        if (next >= arguments.size())
        {
            error = name + " needs a value";
            return false;
        }

        const auto& value = arguments[next++];
        error = checkValue (*option, value);

        if (! error.empty())
            return false;

        auto& kept = parsed.values[name];
        if (option->value != OptionValue::assignment)
            kept.clear(); // any other option given twice keeps its last value
        kept.push_back (value);
    }

    return true;
}

namespace CommandLineProgram
{
std::string usage (const Command& command)
{
    auto line = "usage: " + invocation (command);
    if (command.operand != nullptr)
        line += std::string (" ") + command.operand;
    if (command.synopsis[0] != '\0')
        line += std::string (" ") + command.synopsis;

    return line + "\n\n" + command.summary + "\n\n" + command.details;
}

int run (const Command& command, const std::vector<std::string>& arguments,
         int (*start) (const Command&, const CommandLine&))
{
    if (std::find (arguments.begin(), arguments.end(), "--help") != arguments.end()
        || std::find (arguments.begin(), arguments.end(), "-h") != arguments.end())
    {
        std::cout << usage (command) << std::flush;
        return std::cout ? 0 : fail ("cannot write the usage to standard output");
    }

    CommandLine commandLine;
    std::string error;

    if (! CommandLine::parse (command, arguments, commandLine, error))
    {
        std::cerr << program_invocation_short_name << ": " << error << "\n\n" << usage (command);
        return 2;
    }

    const auto status = start (command, commandLine);

    // What went to standard output (a CSV, a report) counts as written only if it arrived.
    if (! std::cout.flush())
        return fail ("cannot write standard output");

    return status;
}

std::vector<std::string> arguments (int argc, char** argv, int first)
{
    std::vector<std::string> words;
    for (int i = first; i < argc; ++i)
        words.emplace_back (argv[i]);
    return words;
}
} // namespace CommandLineProgram
