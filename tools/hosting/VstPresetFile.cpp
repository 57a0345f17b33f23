/*
 * Reads the class ID from a VST3 preset and checks the preset's layout before its bytes go to a
 * plug-in. The header points to a chunk list, whose entries point back to chunks lying between the
 * header and the list. The checks run in that order because each one proves that the bytes the
 * next one reads exist; int32At() and int64At() test no bounds themselves.
 */
#include "VstPresetFile.h"

namespace VstPresetFile
{
namespace
{
constexpr int classIdOffset = 8;
constexpr int classIdLength = 32;
constexpr int listOffsetPosition = 40;
// A list starts with a 4-byte ID and a 4-byte count; an entry is a 4-byte ID, an 8-byte offset and
// an 8-byte size.
constexpr int listHeaderSize = 8;
constexpr int listEntrySize = 20;

bool hasId (const juce::MemoryBlock& data, juce::int64 offset, const char* id)
{
    return offset >= 0 && offset + 4 <= (juce::int64) data.getSize()
           && std::memcmp (static_cast<const char*> (data.getData()) + offset, id, 4) == 0;
}

juce::int32 int32At (const juce::MemoryBlock& data, juce::int64 offset)
{
    return (juce::int32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + offset);
}

juce::int64 int64At (const juce::MemoryBlock& data, juce::int64 offset)
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (data.getData()) + offset);
}
} // namespace

juce::String classIdOf (const juce::MemoryBlock& data)
{
    // Data too short for a header, such as the empty block of a plug-in that gives no preset,
    // yields an empty ID.
    if (data.getSize() < (size_t) headerSize || ! hasId (data, 0, "VST3"))
        return {};

    return juce::String (static_cast<const char*> (data.getData()) + classIdOffset, classIdLength);
}

bool check (const juce::MemoryBlock& data, const juce::String& expectedClassId, juce::String& error)
{
    const auto size = (juce::int64) data.getSize();

    if (! hasId (data, 0, "VST3"))
    {
        error = "not a VST3 preset (it does not start with 'VST3')";
        return false;
    }

    if (size < headerSize)
    {
        error = "truncated VST3 preset (" + juce::String (size) + " bytes, shorter than its header)";
        return false;
    }

    const auto classId = classIdOf (data);

    if (! classId.containsOnly ("0123456789ABCDEFabcdef"))
    {
        error = "not a VST3 preset (its class ID is not 32 hex digits)";
        return false;
    }

    if (! classId.equalsIgnoreCase (expectedClassId))
    {
        error = "the preset is for another plug-in (class " + classId + ", this plug-in is " + expectedClassId + ")";
        return false;
    }

    const auto listOffset = int64At (data, listOffsetPosition);

    // Subtracting from `size` avoids the overflow that adding to a huge offset from the file could
    // cause.
    if (listOffset < headerSize || listOffset > size - listHeaderSize || ! hasId (data, listOffset, "List"))
    {
        error = "truncated or damaged VST3 preset (no chunk list where its header points)";
        return false;
    }

    const auto count = int32At (data, listOffset + 4);

    // In 128 bytes with the list at 80, (128 - 80 - 8) / 20 leaves room for 2 entries, so a count
    // of 3 is refused. A count with its top bit set reads as negative and is refused too.
    if (count <= 0 || count > (size - listOffset - listHeaderSize) / listEntrySize)
    {
        error = "truncated or damaged VST3 preset (its chunk list holds " + juce::String (count)
                + " entries in the bytes that are left)";
        return false;
    }

    auto hasComponentState = false;

    for (juce::int64 entry = 0; entry < count; ++entry)
    {
        const auto at = listOffset + listHeaderSize + entry * listEntrySize;
        const auto chunkOffset = int64At (data, at + 4);
        const auto chunkSize = int64At (data, at + 12);

        // The offset is compared with the list's first, so the subtraction cannot go negative.
        // With the list at 80, a chunk at 60 may hold at most 20 bytes; an empty chunk is allowed.
        if (chunkOffset < headerSize || chunkSize < 0 || chunkOffset > listOffset
            || chunkSize > listOffset - chunkOffset)
        {
            error = "truncated or damaged VST3 preset (chunk " + juce::String (entry) + " lies outside its data)";
            return false;
        }

        // The loop goes on after finding "Comp", so that the remaining entries are checked as
        // well.
        hasComponentState = hasComponentState || hasId (data, at, "Comp");
    }

    if (! hasComponentState)
    {
        error = "the VST3 preset holds no processor state";
        return false;
    }

    return true;
}
} // namespace VstPresetFile
