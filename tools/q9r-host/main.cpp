// q9r-host: a command-line VST3 host for trying and testing a plug-in bundle.
//
//   q9r-host describe BUNDLE
//   q9r-host render BUNDLE (--in FILE | --constant L[,R] | --sine HZ[,DBFS])
//                          [--seconds S] [--rate HZ] [--block N] [--state FILE]
//                          [--set NAME=VALUE]... [--out FILE]
//   q9r-host save-state BUNDLE --out FILE [--set NAME=VALUE]...
//   q9r-host load-state BUNDLE --state FILE
//
// Parameter names are the plug-in's display names, compared without case or
// punctuation; values are the texts the plug-in shows ("4", "-20", "Fixed", "On").

#include "EditorSnapshot.h"
#include "HostedPlugin.h"
#include "MeasureCommand.h"
#include "SignalFiles.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>
#include <map>

namespace
{
struct Arguments
{
    juce::String command;
    juce::File bundle;
    std::map<juce::String, juce::String> options;
    juce::StringArray assignments;
};

void print (const juce::String& text)
{
    std::cout << text << std::endl;
}
int fail (const juce::String& message)
{
    std::cerr << "q9r-host: " << message << std::endl;
    return 1;
}

const char* usage =
    "usage: q9r-host describe BUNDLE\n"
    "       q9r-host render BUNDLE (--in FILE | --constant L[,R] | --sine HZ[,DBFS]) [--seconds S]\n"
    "                [--rate HZ] [--block N] [--state FILE] [--set NAME=VALUE]... [--out FILE]\n"
    "       q9r-host save-state BUNDLE --out FILE [--set NAME=VALUE]...\n"
    "       q9r-host load-state BUNDLE --state FILE\n"
    "       q9r-host snapshot BUNDLE --out FILE.png [--set NAME=VALUE]... [--constant L,R | --sine HZ,DBFS]\n"
    "                [--seconds S]\n"
    "       q9r-host measure BUNDLE --what static|gain|burst|spectrum|delay [--set NAME=VALUE]... [--out FILE.csv]\n";

bool parseArguments (int argc, char** argv, Arguments& args, juce::String& error)
{
    if (argc < 3)
    {
        error = "missing command or bundle";
        return false;
    }

    args.command = argv[1];
    args.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    for (int i = 3; i < argc; ++i)
    {
        const juce::String option (argv[i]);

        if (! option.startsWith ("--") || i + 1 >= argc)
        {
            error = "unexpected argument '" + option + "'";
            return false;
        }

        const juce::String value (argv[++i]);

        if (option == "--set")
            args.assignments.add (value);
        else
            args.options[option] = value;
    }

    return true;
}

juce::String option (const Arguments& args, const char* name, const juce::String& fallback = {})
{
    const auto found = args.options.find (name);
    return found != args.options.end() ? found->second : fallback;
}

juce::File fileOption (const Arguments& args, const char* name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (option (args, name));
}

void printParameters (juce::AudioPluginInstance& instance)
{
    int index = 0;
    for (auto* parameter : instance.getParameters())
    {
        print (juce::String (index++).paddedLeft (' ', 2) + "  " + parameter->getName (64).paddedRight (' ', 18)
               + "default " + parameter->getText (parameter->getDefaultValue(), 32).paddedRight (' ', 10) + "value "
               + parameter->getCurrentValueAsText());
    }
}

std::unique_ptr<juce::AudioPluginInstance> loadWithSettings (const Arguments& args, double rate, int block,
                                                             juce::String& error)
{
    auto instance = HostedPlugin::load (args.bundle, rate, block, error);

    if (instance == nullptr)
        return {};

    if (option (args, "--state").isNotEmpty())
    {
        juce::MemoryBlock state;
        if (! fileOption (args, "--state").loadFileAsData (state))
        {
            error = "cannot read state file " + fileOption (args, "--state").getFullPathName();
            return {};
        }
        instance->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (! HostedPlugin::setParameters (*instance, args.assignments, error))
        return {};

    HostedPlugin::pumpMessages (50);
    return instance;
}

int describe (const Arguments& args)
{
    juce::String error;
    const auto found = HostedPlugin::scan (args.bundle, error);

    if (found.isEmpty())
        return fail (error);

    for (const auto* description : found)
    {
        print ("name:     " + description->name);
        print ("vendor:   " + description->manufacturerName);
        print ("version:  " + description->version);
        print ("category: " + description->category);
        print ("format:   " + description->pluginFormatName);
    }

    auto instance = loadWithSettings (args, 48000.0, 512, error);

    if (instance == nullptr)
        return fail (error);

    print ("buses:    " + juce::String (instance->getTotalNumInputChannels()) + " in, "
           + juce::String (instance->getTotalNumOutputChannels()) + " out");
    print ("parameters:");
    printParameters (*instance);
    return 0;
}

int render (const Arguments& args)
{
    juce::String error;
    const auto rate = option (args, "--rate", "48000").getDoubleValue();
    const auto block = option (args, "--block", "512").getIntValue();
    const auto seconds = option (args, "--seconds", "1").getDoubleValue();

    if (rate <= 0.0 || block <= 0 || seconds <= 0.0)
        return fail ("--rate, --block and --seconds must be positive");

    std::optional<SignalFiles::Signal> input;

    if (option (args, "--in").isNotEmpty())
    {
        input = SignalFiles::readWav (fileOption (args, "--in"), error);
        if (! input)
            return fail (error);
    }
    else
    {
        input = SignalFiles::generated (option (args, "--constant"), option (args, "--sine"), rate, seconds);
        if (! input)
            return fail ("render needs --in, --constant or --sine");
    }

    auto instance = loadWithSettings (args, input->sampleRate, block, error);

    if (instance == nullptr)
        return fail (error);

    SignalFiles::Signal output { HostedPlugin::render (*instance, input->samples, input->sampleRate, block),
                                 input->sampleRate };

    const auto settled = output.samples.getNumSamples() / 2;
    const auto inputLevel = SignalFiles::rmsDbfs (input->samples, settled);
    const auto outputLevel = SignalFiles::rmsDbfs (output.samples, settled);
    print ("input  RMS " + juce::String (inputLevel, 2) + " dBFS (second half)");
    print ("output RMS " + juce::String (outputLevel, 2) + " dBFS (second half)");
    print ("level change " + juce::String (outputLevel - inputLevel, 2) + " dB");

    if (output.samples.getNumSamples() > 0)
    {
        juce::String lastFrame ("last frame");
        for (int channel = 0; channel < output.samples.getNumChannels(); ++channel)
            lastFrame << " "
                      << juce::String (output.samples.getSample (channel, output.samples.getNumSamples() - 1), 6);
        print (lastFrame);
    }

    if (option (args, "--out").isNotEmpty())
    {
        if (! SignalFiles::writeWav (fileOption (args, "--out"), output, error))
            return fail (error);
        print ("wrote " + fileOption (args, "--out").getFullPathName());
    }

    return 0;
}

int saveState (const Arguments& args)
{
    if (option (args, "--out").isEmpty())
        return fail ("save-state needs --out FILE");

    juce::String error;
    auto instance = loadWithSettings (args, 48000.0, 512, error);

    if (instance == nullptr)
        return fail (error);

    juce::MemoryBlock state;
    instance->getStateInformation (state);

    if (! fileOption (args, "--out").replaceWithData (state.getData(), state.getSize()))
        return fail ("cannot write " + fileOption (args, "--out").getFullPathName());

    print ("wrote " + juce::String ((int) state.getSize()) + " bytes to "
           + fileOption (args, "--out").getFullPathName());
    return 0;
}

int loadState (const Arguments& args)
{
    if (option (args, "--state").isEmpty())
        return fail ("load-state needs --state FILE");

    juce::String error;
    auto instance = loadWithSettings (args, 48000.0, 512, error);

    if (instance == nullptr)
        return fail (error);

    printParameters (*instance);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Arguments args;
    juce::String error;

    if (! parseArguments (argc, argv, args, error))
    {
        std::cerr << "q9r-host: " << error << "\n" << usage;
        return 2;
    }

    const std::map<juce::String, std::function<int (const Arguments&)>> commands {
        { "describe", describe },
        { "render", render },
        { "save-state", saveState },
        { "load-state", loadState },
        { "snapshot", [] (const Arguments& a) { return EditorSnapshot::run (a.bundle, a.options, a.assignments); } },
        { "measure", [] (const Arguments& a) { return MeasureCommand::run (a.bundle, a.options, a.assignments); } },
    };

    const auto command = commands.find (args.command);

    if (command == commands.end())
    {
        std::cerr << "q9r-host: unknown command '" << args.command << "'\n" << usage;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return command->second (args);
}
