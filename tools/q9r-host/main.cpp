// q9r-host: a command-line VST3 and LV2 host for trying and testing a plug-in.
// "q9r-host --help" lists the commands; each command lives in a file of its
// own and is listed in the table below.

#include "Commands.h"
#include "HostingCommandLine.h"

#include <array>

namespace
{
// The size must match the list: a larger number would leave null pointers at the end, which the
// loops below would dereference. The order is the order in the usage text.
const std::array<const Command*, 6> commands {
    &describeCommand, &renderCommand, &saveStateCommand, &loadStateCommand, &savePresetCommand, &snapshotCommand,
};

// Matches the whole name exactly, so "Render" or "rend" finds nothing and gives nullptr.
const Command* findCommand (const std::string& name)
{
    for (const auto* command : commands)
        if (name == command->name)
            return command;
    return nullptr;
}

std::string usage()
{
    std::string text ("usage: q9r-host COMMAND PLUGIN [OPTION VALUE]...\n"
                      "       q9r-host COMMAND --help\n"
                      "       q9r-host --help | --version\n\n"
                      "Loads the plug-in PLUGIN as a host does: a VST3 bundle (a folder such as\n"
                      "/usr/lib/vst3/Q9R.vst3), an LV2 bundle (a folder such as /usr/lib/lv2/Q9R.lv2) or an\n"
                      "LV2 plug-in URI (such as urn:tolvenmark:q9r, looked up in ~/.lv2, /usr/lib/lv2 and\n"
                      "/usr/local/lib/lv2).\n\n"
                      "commands:\n");

    // Padding to 13 columns lines up the summaries: "render" gets seven spaces and "save-preset"
    // two. A name of 13 or more characters would run into its summary.
    for (const auto* command : commands)
        text += "  " + juce::String (command->name).paddedRight (' ', 13).toStdString() + command->summary + "\n";

    text += "\nParameters are named by their display names, compared without case or punctuation\n"
            "(\"Output Gain\", \"outputgain\"); values are numbers within the parameter's range or\n"
            "the texts it shows (\"Manual\", \"On\"). Files are written whole or not at all.\n"
            "See q9r-host(1).\n";
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = CommandLineProgram::arguments (argc, argv, 1);

    // Usage shown because of a mistake goes to standard error with exit code 2; usage asked for
    // with --help goes to standard output with 0.
    if (arguments.empty())
    {
        std::cerr << usage();
        return 2;
    }

    if (arguments[0] == "--help" || arguments[0] == "-h")
    {
        // The flush comes before the stream is tested, so that a failed write, such as to a full
        // disk, shows up in the exit code.
        std::cout << usage() << std::flush;
        return std::cout ? 0 : fail ("cannot write the usage to standard output");
    }

    if (arguments[0] == "--version")
    {
        // std::endl flushes as well, so the test below sees the outcome of the write.
        std::cout << "q9r-host " << Q9R_VERSION << std::endl;
        return std::cout ? 0 : fail ("cannot write the version to standard output");
    }

    const auto* command = findCommand (arguments[0]);

    if (command == nullptr)
    {
        std::cerr << "q9r-host: unknown command '" << arguments[0] << "'\n\n" << usage();
        return 2;
    }

    // The command's own name is dropped and the rest passed on, so `--help` after a command is
    // left to that command's run.
    return CommandLineProgram::run (*command, { arguments.begin() + 1, arguments.end() }, HostingCommandLine::start);
}
