#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's typeface travels in the plug-in: DejaVu Sans, book and bold,
// compiled in from Debian's fonts-dejavu-core at build time. While one of
// these exists (held through juce::SharedResourcePointer), both faces are in
// JUCE's font list and their family is the default look and feel's
// sans-serif typeface, so every drawing that asks for the default typeface
// gets them, whatever fonts the system has, or none.
//
// JUCE details it depends on: on Linux, Typeface::createSystemTypefaceFor
// (data) puts a face at the front of the FreeType font list, which matches a
// font's family and style there before the system's files; and JUCE resolves
// the default typeface through the default LookAndFeel's
// getTypefaceForFont. If either changed, text would come out in a system
// font again, which the editor's picture tests show.
class EmbeddedTypeface
{
public:
    EmbeddedTypeface();
    ~EmbeddedTypeface();

    // The family name the faces register under ("DejaVu Sans").
    juce::String familyName() const;

private:
    juce::Typeface::Ptr bold;
    juce::Typeface::Ptr book;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypeface)
};
