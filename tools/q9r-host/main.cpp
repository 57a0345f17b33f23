// q9r-host: a command-line VST3 host for trying and testing a plug-in bundle.
// "q9r-host --help" lists the commands; each command lives in a file of its
// own and is listed in the table below.

#include "Commands.h"

#include <juce_events/juce_events.h>

#include <array>

namespace
{
const std::array<const Command*, 8> commands {
    &describeCommand,   &renderCommand,   &saveStateCommand, &loadStateCommand,
    &savePresetCommand, &snapshotCommand, &measureCommand,   &idleEditorCommand,
};

const Command* findCommand (const juce::String& name)
{
    for (const auto* command : commands)
        if (name == command->name)
            return command;
    return nullptr;
}

juce::String usage()
{
    juce::String text ("usage: q9r-host COMMAND BUNDLE [OPTION VALUE]...\n"
                       "       q9r-host COMMAND --help\n"
                       "       q9r-host --help | --version\n\n"
                       "Loads the VST3 bundle BUNDLE (a folder such as /usr/lib/vst3/Q9R.vst3) as a host does.\n\n"
                       "commands:\n");

    for (const auto* command : commands)
        text << "  " << juce::String (command->name).paddedRight (' ', 13) << command->summary << "\n";

    text << "\nParameters are named by their display names, compared without case or punctuation\n"
            "(\"Output Gain\", \"outputgain\"); values are numbers within the parameter's range or\n"
            "the texts it shows (\"Manual\", \"On\"). See q9r-host(1).\n";
    return text;
}

juce::String commandUsage (const Command& command)
{
    return "usage: q9r-host " + juce::String (command.name) + " BUNDLE " + command.synopsis + "\n\n" + command.summary
           + "\n\n" + command.details;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.isEmpty())
    {
        std::cerr << usage();
        return 2;
    }

    if (arguments[0] == "--help" || arguments[0] == "-h")
    {
        std::cout << usage();
        return 0;
    }

    if (arguments[0] == "--version")
    {
        std::cout << "q9r-host " << Q9R_VERSION << std::endl;
        return 0;
    }

    const auto* command = findCommand (arguments[0]);

    if (command == nullptr)
    {
        std::cerr << "q9r-host: unknown command '" << arguments[0] << "'\n\n" << usage();
        return 2;
    }

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << commandUsage (*command);
        return 0;
    }

    CommandLine commandLine;
    juce::String error;

    if (! CommandLineParsing::parse (*command, arguments, commandLine, error))
    {
        std::cerr << "q9r-host: " << error << "\n\n" << commandUsage (*command);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return command->run (commandLine);
}
