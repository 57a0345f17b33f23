#include "EmbeddedTypeface.h"

#include "Q9RTypefaceData.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Typeface::Ptr faceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

EmbeddedTypeface::EmbeddedTypeface()
    // Each face goes to the front of the font list: bold first, then book, so
    // that book is the family's first face, the one a "Regular" font (which
    // DejaVu Sans calls "Book") falls back to, as it is among the system's.
    : bold (faceFrom (Q9RTypefaceData::DejaVuSansBold_ttf, Q9RTypefaceData::DejaVuSansBold_ttfSize)),
      book (faceFrom (Q9RTypefaceData::DejaVuSans_ttf, Q9RTypefaceData::DejaVuSans_ttfSize))
{
    jassert (book != nullptr && bold != nullptr && book->getName() == bold->getName());
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (familyName());
}

// Nothing else in the plug-in names a default sans-serif typeface, so the
// look and feel goes back to JUCE's own choice among the system's fonts.
EmbeddedTypeface::~EmbeddedTypeface()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ({});
}

juce::String EmbeddedTypeface::familyName() const
{
    return book != nullptr ? book->getName() : juce::String();
}
