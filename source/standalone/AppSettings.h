#pragma once

#include <juce_data_structures/juce_data_structures.h>

// What the app remembers between runs: the audio device set-up, whether the
// live input is heard, the plug-in's state and the window's place. One XML
// file in the user's configuration folder ($XDG_CONFIG_HOME/Q9R, by default
// ~/.config/Q9R), read at start and written whole when the app quits.
class AppSettings : public juce::PropertySet
{
public:
    explicit AppSettings (juce::File settingsFile);

    static juce::File defaultFile();

    const juce::File& getFile() const noexcept { return file; }

    // A missing file is a first start, not an error. A file that cannot be
    // read or parsed leaves the settings empty, with the reason in `error`.
    bool load (juce::String& error);

    // Writes the file whole or not at all; false, with the reason in `error`.
    bool save (juce::String& error) const;

private:
    juce::File file;
};
