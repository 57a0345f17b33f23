// q9r: Q9R as an app of its own. Answers --help and --version without a
// display; otherwise hands over to JUCE's application loop.
#include "StandaloneApp.h"

#include <cstring>
#include <iostream>

namespace
{
// JUCE's main() calls this once and deletes the app when the loop has ended.
juce::JUCEApplicationBase* createApplication()
{
    return new StandaloneApp();
}

constexpr auto usage = "usage: q9r [--help | --version]\n\n"
                       "Runs the Q9R stereo compressor as an app: on JACK (or PipeWire's JACK) when a\n"
                       "server is running, on ALSA otherwise. Its window has the compressor's controls,\n"
                       "its audio settings and the switch that lets the live input through, off at\n"
                       "first start. It remembers its settings in $XDG_CONFIG_HOME/Q9R/Q9R.settings\n"
                       "(~/.config/Q9R/Q9R.settings) and saves them when it quits, also on SIGTERM.\n"
                       "See q9r(1).\n";
} // namespace

int main (int argc, char* argv[])
{
    // Only the first argument is read, and any argument ends the program in this block, so the
    // window opens only when there is none.
    if (argc > 1)
    {
        if (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0)
        {
            // Flushed before the stream is tested, so that a failed write, say to a full disk,
            // gives exit status 1.
            std::cout << usage << std::flush;
            return std::cout ? 0 : 1;
        }

        if (std::strcmp (argv[1], "--version") == 0)
        {
            std::cout << "q9r " << JucePlugin_VersionString << std::endl;
            return std::cout ? 0 : 1;
        }

        // Status 2 sets a usage error apart from the 1 of a failed write.
        std::cerr << "q9r: unknown option '" << argv[1] << "'\n" << usage;
        return 2;
    }

    // Must be set before JUCE's main() runs, which calls it to make the app.
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
