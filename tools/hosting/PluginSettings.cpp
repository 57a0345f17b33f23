#include "PluginSettings.h"

#include "HostedPlugin.h"
#include "Lv2Hosting.h"
#include "Lv2PresetFile.h"
#include "VstPresetFile.h"

#include <functional>
#include <vector>

namespace PluginSettings
{
namespace
{
// Long enough for the parameter changes a state load posts to the message
// thread to arrive at the host side.
constexpr int settleMilliseconds = 20;

struct Vst3Presets final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        if (saving)
            saved = client.getPreset();
        else
            client.setPreset (toLoad);
    }

    bool saving = true;
    juce::MemoryBlock saved, toLoad;
};

std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void setParameterValues (juce::AudioPluginInstance& instance, const std::vector<float>& values)
{
    const auto& parameters = instance.getParameters();
    for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
        parameters[(int) i]->setValueNotifyingHost (values[i]);
    Lv2Hosting::exchangeParameterValues (instance);
    HostedPlugin::pumpMessages (settleMilliseconds);
}

// Whether any parameter other than the host-facing bypass switch differs: the
// VST3 wrapper restores bypass from a trailer of its own, even when the
// plug-in itself takes nothing from the state.
bool anySettingDiffers (juce::AudioPluginInstance& instance, const std::vector<float>& a, const std::vector<float>& b)
{
    const auto& parameters = instance.getParameters();

    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (parameters[(int) i] != instance.getBypassParameter() && ! juce::exactlyEqual (a[i], b[i]))
            return true;

    return false;
}

void applySettled (juce::AudioPluginInstance& instance, const std::function<void()>& apply)
{
    apply();
    Lv2Hosting::exchangeParameterValues (instance);
    HostedPlugin::pumpMessages (settleMilliseconds);
}

// Applies settings and tells whether the plug-in took any value from them. A
// plug-in may silently ignore what it cannot read, so every parameter is first
// moved to one end of its range and then to the other: settings that set any
// parameter move it away from at least one of the two ends. Afterwards the
// parameters start again from where they were and the settings are applied
// once more, so values the settings do not mention stay as they were; when
// nothing was taken, the parameters are simply restored.
bool applyAndCheck (juce::AudioPluginInstance& instance, const std::function<void()>& apply)
{
    const auto original = parameterValues (instance);
    auto taken = false;

    for (const auto end : { 0.0f, 1.0f })
    {
        const std::vector<float> probe (original.size(), end);
        setParameterValues (instance, probe);
        applySettled (instance, apply);

        if (anySettingDiffers (instance, parameterValues (instance), probe))
        {
            taken = true;
            break;
        }
    }

    setParameterValues (instance, original);

    if (taken)
        applySettled (instance, apply);

    return taken;
}
} // namespace

bool isLv2 (juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == "LV2";
}

juce::MemoryBlock savePreset (juce::AudioPluginInstance& instance)
{
    Vst3Presets presets;
    instance.getExtensions (presets);
    return presets.saved;
}

juce::String presetClassId (juce::AudioPluginInstance& instance)
{
    return VstPresetFile::classIdOf (savePreset (instance));
}

juce::String saveLv2Preset (juce::AudioPluginInstance& instance, const juce::String& presetUri,
                            const juce::String& label, juce::String& error)
{
    if (! isLv2 (instance))
    {
        error = "LV2 presets are for LV2 plug-ins";
        return {};
    }

    // JUCE's LV2 hosting saves the instance's state as lilv's Turtle for a preset.
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return Lv2PresetFile::fromHostState (state.toString(), presetUri, label, error);
}

bool loadState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state, juce::String& error)
{
    const auto taken =
        applyAndCheck (instance, [&] { instance.setStateInformation (state.getData(), (int) state.getSize()); });

    if (! taken)
        error = "the plug-in does not accept this state (no setting changed)";

    return taken;
}

bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset, juce::String& error)
{
    // JUCE's LV2 hosting takes a preset's Turtle as it takes a saved state.
    if (isLv2 (instance))
    {
        if (! Lv2PresetFile::check (preset, error))
            return false;

        if (loadState (instance, preset, error))
            return true;

        error = "the plug-in does not accept this preset's state (no setting changed)";
        return false;
    }

    const auto classId = presetClassId (instance);

    if (classId.isEmpty())
    {
        error = "the plug-in cannot load VST3 presets";
        return false;
    }

    if (! VstPresetFile::check (preset, classId, error))
        return false;

    Vst3Presets presets;
    presets.saving = false;
    presets.toLoad = preset;

    const auto taken = applyAndCheck (instance, [&] { instance.getExtensions (presets); });

    if (! taken)
        error = "the plug-in does not accept this preset's state (no setting changed)";

    return taken;
}
} // namespace PluginSettings
