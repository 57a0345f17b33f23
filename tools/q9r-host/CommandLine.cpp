/*
 * Turns a command's arguments into a CommandLine and reads typed values back out of it. The parser
 * checks option names against the command's own list and stores their values as plain text; the
 * accessors look that text up later and convert it. A malformed number therefore passes parsing
 * and is refused only when a caller asks for it as a number. Failures come back as false or an
 * empty optional, with the reason in `error`.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool CommandLine::has (const char* name) const
{
    return options.find (name) != options.end();
}

juce::String CommandLine::option (const char* name, const juce::String& fallback) const
{
    const auto found = options.find (name);
    return found != options.end() ? found->second : fallback;
}

juce::File CommandLine::fileOption (const char* name) const
{
    // getChildFile keeps an absolute path as it is and resolves a relative one against the working
    // directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (option (name));
}

namespace
{
// The value of text that is one finite number and nothing else.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    // strtod stops at the first character it cannot use, so "12dB" leaves `end` short of the
    // text's end and is refused. It does accept "inf" and "nan", which the isfinite test turns
    // away.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

bool isNumber (const juce::String& text)
{
    return parseNumber (text).has_value();
}
} // namespace

bool CommandLine::checkNumberList (const char* name, int most, juce::String& error) const
{
    if (! has (name))
        return true;

    // An empty field, as in "1000,,-6", becomes an empty token, which isNumber refuses.
    const auto values = juce::StringArray::fromTokens (option (name), ",", "");
    const auto allNumbers = std::all_of (values.begin(), values.end(), isNumber);

    if (values.isEmpty() || values.size() > most || ! allNumbers)
    {
        error = juce::String (name) + " takes up to " + juce::String (most) + " comma-separated numbers, not '"
                + option (name) + "'";
        return false;
    }

    return true;
}

std::optional<double> CommandLine::numberOption (const char* name, double fallback, juce::String& error) const
{
    if (! has (name))
        return fallback;

    const auto value = parseNumber (option (name));

    if (! value)
        error = juce::String (name) + " takes a number, not '" + option (name) + "'";

    return value;
}

namespace CommandLineParsing
{
bool parse (const Command& command, const juce::StringArray& arguments, CommandLine& parsed, juce::String& error)
{
    parsed.command = command.name;

    if (arguments.size() < 2 || arguments[1].startsWith ("--"))
    {
        error = juce::String (command.name) + " needs a BUNDLE";
        return false;
    }

    parsed.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]);

    for (int i = 2; i < arguments.size(); ++i)
    {
        const auto& name = arguments[i];
        const auto takes = std::any_of (command.options.begin(), command.options.end(),
                                        [&name] (const char* known) { return name == known; });

        if (! name.startsWith ("--") || ! takes)
        {
            error = juce::String (command.name) + " does not take '" + name + "' (see q9r-host " + command.name
                    + " --help)";
            return false;
        }

        if (i + 1 >= arguments.size())
        {
            error = name + " needs a value";
            return false;
        }

        // Taking the value here moves `i` past it, so the loop's own increment lands on the next
        // option name. The value is not inspected, so "-60" needs no special form.
        const auto& value = arguments[++i];

        // Assignments pile up in the order given, while repeating another option overwrites its
        // earlier value.
        if (name == "--set")
            parsed.assignments.add (value);
        else
            parsed.options[name] = value;
    }

    return true;
}
} // namespace CommandLineParsing

int fail (const juce::String& message)
{
    std::cerr << "q9r-host: " << message << std::endl;
    return 1;
}

void print (const juce::String& text)
{
    std::cout << text << std::endl;
}
