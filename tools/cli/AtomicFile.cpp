#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
std::string lastError()
{
    return std::strerror (errno);
}
} // namespace

AtomicFile::AtomicFile (std::string targetPath)
    : target (std::move (targetPath))
{}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open (std::string& error)
{
    auto destination = target;
    struct stat existing = {};

    if (::stat (target.c_str(), &existing) == 0)
    {
        if (S_ISDIR (existing.st_mode))
        {
            error = "cannot write " + target + ": it is a folder";
            return false;
        }

        if (! S_ISREG (existing.st_mode))
        {
            inPlace = true;
            descriptor = ::open (target.c_str(), O_WRONLY | O_CLOEXEC);

            if (descriptor < 0)
            {
                error = "cannot write " + target + ": " + lastError();
                return false;
            }

            return true;
        }

        if (auto* resolved = ::realpath (target.c_str(), nullptr))
        {
            destination = resolved;
            std::free (resolved);
        }

        mode = existing.st_mode & 07777u;
    }
    else
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        mode = 0666u & ~static_cast<unsigned int> (mask);
    }

    const auto slash = destination.rfind ('/');
    const auto folder = slash == std::string::npos ? std::string() : destination.substr (0, slash + 1);
    const auto name = slash == std::string::npos ? destination : destination.substr (slash + 1);
    auto pattern = folder + "." + name + ".XXXXXX";

    descriptor = ::mkostemp (pattern.data(), O_CLOEXEC);

    if (descriptor < 0)
    {
        error = "cannot write " + target + ": " + lastError();
        return false;
    }

    written = pattern;
    renamedTo = destination;
    return true;
}

bool AtomicFile::failWith (const std::string& what)
{
    if (failure.empty())
        failure = what;
    return false;
}

bool AtomicFile::write (const void* data, std::size_t size)
{
    if (descriptor < 0)
        return failWith ("it is not open");

    if (! failure.empty())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto done = ::write (descriptor, bytes, size);

        if (done < 0)
        {
            if (errno == EINTR)
                continue;

            return failWith (lastError());
        }

        bytes += done;
        size -= static_cast<std::size_t> (done);
        position += done;
    }

    return true;
}

bool AtomicFile::setPosition (std::int64_t newPosition)
{
    if (descriptor < 0)
        return failWith ("it is not open");

    if (! failure.empty())
        return false;

    if (::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        return failWith (lastError());

    position = newPosition;
    return true;
}

bool AtomicFile::commit (std::string& error)
{
    if (descriptor < 0)
        failWith ("it is not open");

    // A device or pipe has nothing to flush to a disk; its writes were checked one by one.
    if (failure.empty() && ! inPlace && ::fsync (descriptor) != 0)
        failWith ("cannot flush it to the disk: " + lastError());

    if (failure.empty() && ! inPlace && ::fchmod (descriptor, static_cast<mode_t> (mode)) != 0)
        failWith (lastError());

    if (descriptor >= 0)
    {
        if (::close (descriptor) != 0)
            failWith (lastError());

        descriptor = -1;
    }

    if (failure.empty() && ! inPlace && ::rename (written.c_str(), renamedTo.c_str()) != 0)
        failWith (lastError());

    if (! failure.empty())
    {
        error = "cannot write " + target + ": " + failure;
        discard();
        return false;
    }

    written.clear(); // the temporary file is the target from here on
    return true;
}

void AtomicFile::discard()
{
    if (descriptor >= 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }

    // Only ever the temporary file: a device written in place stays.
    if (! inPlace && ! written.empty())
        ::unlink (written.c_str());

    written.clear();
}

bool writeFileAtomically (const std::string& path, const void* data, std::size_t size, std::string& error)
{
    AtomicFile file (path);

    if (! file.open (error))
        return false;

    file.write (data, size);
    return file.commit (error);
}
