#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes a file whole or not at all, as git and dpkg do: the data goes to a new temporary file in the target's
// folder, which is flushed to the disk, checked and then renamed over the target. Until the rename, and whenever
// any step fails, a file that was there keeps its old contents; the temporary file is removed.
//
// A target that exists but is not a regular file (a device such as /dev/full, a pipe such as /dev/stdout) cannot
// be replaced by a rename without replacing the device itself, so it is written in place, every write checked.
// A symbolic link is followed: the file it points to is replaced and the link stays.
class AtomicFile
{
public:
    explicit AtomicFile (std::string targetPath);
    ~AtomicFile();

    AtomicFile (const AtomicFile&) = delete;
    AtomicFile& operator= (const AtomicFile&) = delete;

    // Creates the temporary file. False, with the reason in `error`, when it cannot.
    bool open (std::string& error);

    // Each false after the first failure; commit() then reports it.
    bool write (const void* data, std::size_t size);
    bool setPosition (std::int64_t position);
    std::int64_t getPosition() const noexcept { return position; }

    // Flushes the data to the disk, closes the file and renames it over the target. False, with the reason in
    // `error` and the target untouched, when any write or any of these steps failed.
    bool commit (std::string& error);

    const std::string& path() const noexcept { return target; }

private:
    bool failWith (const std::string& what);
    void discard();

    std::string target;    // as given, for messages
    std::string written;   // the temporary file while it is being written
    std::string renamedTo; // the file the temporary one replaces: the target, or where its link points
    std::string failure;   // the first thing that went wrong
    int descriptor = -1;
    bool inPlace = false;
    unsigned int mode = 0;
    std::int64_t position = 0;
};

// Writes `size` bytes to `path` through an AtomicFile. False, with the reason in `error`, when it fails.
bool writeFileAtomically (const std::string& path, const void* data, std::size_t size, std::string& error);
