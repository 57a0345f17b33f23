#pragma once

// The built plug-in in each format the host-level tests load it in, through
// JUCE's hosting for that format: the VST3 bundle and the LV2 bundle. Tests
// that hold for both take a format as a parameter.
#include "HostedPlugin.h"
#include "Lv2Hosting.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct HostedFormat
{
    const char* name; // JUCE's name for the format
    const char* bundle;
    // What the host's description of the plug-in names it by: the VST3
    // module's path, or the LV2 plug-in URI.
    const char* identifier;
};

inline const HostedFormat vst3Format { "VST3", Q9R_BUNDLE_PATH, Q9R_BUNDLE_LIBRARY_PATH };
inline const HostedFormat lv2Format { "LV2", Q9R_LV2_BUNDLE_PATH, "urn:tolvenmark:q9r" };
inline const HostedFormat hostedFormats[] = { vst3Format, lv2Format };

inline std::ostream& operator<< (std::ostream& stream, const HostedFormat& format)
{
    return stream << format.name;
}

// For INSTANTIATE_TEST_SUITE_P over hostedFormats.
inline std::string formatTestName (const testing::TestParamInfo<HostedFormat>& info)
{
    return info.param.name;
}

// An instance of the built plug-in in `format`, loaded by its bundle (which
// JUCE's LV2 hosting finds only when no other copy of the plug-in hides it);
// fails the test and gives nullptr when loading fails or when the host's
// description names another format or plug-in.
inline std::unique_ptr<juce::AudioPluginInstance> loadIn (const HostedFormat& format, double sampleRate = 48000.0,
                                                          int blockSize = 512)
{
    juce::String error;
    auto instance = HostedPlugin::load (juce::File (format.bundle), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return {};

    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.pluginFormatName, format.name);
    EXPECT_EQ (description.fileOrIdentifier, format.identifier);
    if (description.pluginFormatName != format.name || description.fileOrIdentifier != format.identifier)
        return {};

    return instance;
}

// Sets parameters, found by name, to normalised values, and lets the values
// reach the plug-in. Settings common to both formats are given this way:
// through LV2 the discrete parameters take numbers, not their VST3 texts.
inline void setNormalised (juce::AudioPluginInstance& instance,
                           const std::vector<std::pair<const char*, float>>& values)
{
    for (const auto& [name, value] : values)
    {
        auto* parameter = HostedPlugin::findParameter (instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    Lv2Hosting::exchangeParameterValues (instance);
    HostedPlugin::pumpMessages (20);
}

// Every setting off its default, as normalised values for setNormalised.
inline const std::vector<std::pair<const char*, float>> everySettingOffItsDefault {
    { "Ratio", 0.1875f },   { "Threshold", 0.555f },    { "Attack", 0.1f },          { "Release", 0.9f },
    { "A/R Select", 0.5f }, { "Output Gain", 0.4375f }, { "Oversampling x4", 1.0f },
};

// The host's values of every parameter but its bypass switch, by name.
inline std::map<juce::String, float> settingValues (juce::AudioPluginInstance& instance)
{
    std::map<juce::String, float> values;
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            values[parameter->getName (100)] = parameter->getValue();
    return values;
}

// A host's saved state that holds `pluginState` as the plug-in's own state
// block, in the form the format's hosting hands a saved project to the
// plug-in: JUCE's VST3 hosting keeps the component state in XML of its own;
// JUCE's LV2 hosting keeps an LV2 state in Turtle, here the one `instance`
// saves, whose plug-in state string then carries the block.
inline juce::MemoryBlock hostStateHolding (const HostedFormat& format, juce::AudioPluginInstance& instance,
                                           const juce::MemoryBlock& pluginState)
{
    if (juce::String (format.name) == vst3Format.name)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    const auto text = saved.toString();
    const juce::String key = juce::String ("<") + lv2Format.identifier + ":StateString> \"";
    const auto start = text.indexOf (key);
    const auto end = start < 0 ? -1 : text.indexOfChar (start + key.length(), '"');

    if (end < 0)
    {
        ADD_FAILURE() << "no plug-in state string in the LV2 state:\n" << text;
        return {};
    }

    const auto replaced =
        text.substring (0, start + key.length()) + pluginState.toBase64Encoding() + text.substring (end);
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}
