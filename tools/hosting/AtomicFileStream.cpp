/*
 * Writes whole blocks of data, text and PNG pictures to disk through the atomic file layer. Data
 * and text share one helper that hands over a finished buffer, while a picture is encoded piece by
 * piece into an open file that takes effect on commit. Failures come back as false with a reason
 * converted to a JUCE string.
 */
#include "AtomicFileStream.h"

namespace AtomicFiles
{
namespace
{
bool writeBytes (const juce::File& file, const void* data, size_t size, juce::String& error)
{
    std::string reason;

    if (writeFileAtomically (file.getFullPathName().toStdString(), data, size, reason))
        return true;

    error = reason;
    return false;
}
} // namespace

bool write (const juce::File& file, const juce::MemoryBlock& data, juce::String& error)
{
    return writeBytes (file, data.getData(), data.getSize(), error);
}

bool write (const juce::File& file, const juce::String& text, juce::String& error)
{
    // The named copy keeps the bytes alive during the write; size() leaves out the terminating
    // null.
    const auto utf8 = text.toStdString();
    return writeBytes (file, utf8.data(), utf8.size(), error);
}

bool writePng (const juce::File& file, const juce::Image& image, juce::String& error)
{
    AtomicFile atomicFile (file.getFullPathName().toStdString());
    std::string reason;

    if (! atomicFile.open (reason))
    {
        error = reason;
        return false;
    }

    AtomicFileStream stream (atomicFile);

    // JUCE's PNG writer does not look at what its writes return: the file
    // remembers a failed write and commit() reports it.
    if (! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        error = "cannot encode the picture for " + file.getFullPathName() + " as PNG";
        return false;
    }

    if (! atomicFile.commit (reason))
    {
        error = reason;
        return false;
    }

    return true;
}
} // namespace AtomicFiles
