/*
 * Moves the settings between one XML file and the property set in memory. Loading empties the set,
 * then fills it only from a file that passes the size, parse and root tag checks. Saving makes the
 * folder first, then hands the whole text to an atomic write. Both report failure by returning
 * false with a message in the caller's string.
 */
#include "AppSettings.h"

#include "AtomicFile.h"

namespace
{
// save() writes this tag and load() requires it, so changing it makes existing files be refused.
constexpr auto rootTag = "Q9R-SETTINGS";

// Far above what the app writes; a bigger file is not one of ours.
constexpr juce::int64 largestSettingsFile = 4 * 1024 * 1024;
} // namespace

AppSettings::AppSettings (juce::File settingsFile)
    : file (std::move (settingsFile))
{}

juce::File AppSettings::defaultFile()
{
    // The XDG base directory rule: $XDG_CONFIG_HOME when it is an absolute
    // path, otherwise ~/.config. (JUCE's own lookup reads only user-dirs.dirs.)
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto folder = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");
    return folder.getChildFile ("Q9R").getChildFile ("Q9R.settings");
}

bool AppSettings::load (juce::String& error)
{
    // Cleared before the checks, so that each early return leaves no values from an earlier load.
    clear();

    if (! file.existsAsFile())
        return true;

    // Checked before parsing, which takes the whole file into memory.
    if (file.getSize() > largestSettingsFile)
    {
        error = "ignored " + file.getFullPathName() + ": it is too large to be settings of Q9R";
        return false;
    }

    const auto xml = juce::parseXML (file);

    if (xml == nullptr || ! xml->hasTagName (rootTag))
    {
        error = "ignored " + file.getFullPathName() + ": it is not a Q9R settings file";
        return false;
    }

    restoreFromXml (*xml);
    return true;
}

bool AppSettings::save (juce::String& error) const
{
    const auto folder = file.getParentDirectory();
    const auto made = folder.createDirectory();

    if (made.failed())
    {
        error = "cannot make " + folder.getFullPathName() + ": " + made.getErrorMessage();
        return false;
    }

    const auto xml = createXml (rootTag);
    const auto text = xml->toString();
    std::string reason;

    // The length is counted in UTF-8 bytes, not characters, and leaves out the terminating zero.
    if (! writeFileAtomically (file.getFullPathName().toStdString(), text.toRawUTF8(), text.getNumBytesAsUTF8(),
                               reason))
    {
        error = reason;
        return false;
    }

    return true;
}
