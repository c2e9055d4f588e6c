/*
 * Replaces a file's content in one step. `replace` first makes the folder, then creates a unique
 * temporary sibling with `mkostemp` and gives it the target's permission bits. It writes the data
 * with `writeAll`, flushes and closes the file, and renames it over the target. It then flushes
 * the folder with `syncFolder` and finally sweeps old temporaries with `removeLeftovers`. The
 * first failure stops the chain, removes the temporary, and returns the message that `failure`
 * builds from `errno`.
 */
#include "core/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String failure (const char* what, const juce::String& path)
    {
        // Reads `errno` when called, so it must come straight after the failing call, before
        // anything else can change `errno`.
        return juce::String (what) + " " + path + ": " + juce::String (std::strerror (errno));
    }

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            // A write may take only part of the buffer, so the loop goes on from where that write
            // stopped; a signal (EINTR) just retries.
            const auto written = ::write (fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            // A return of 0 counts as failure too, which keeps the loop from spinning forever.
            if (written <= 0)
                return false;
            data += written;
            size -= (size_t) written;
        }
        return true;
    }

    bool syncFolder (const juce::File& folder)
    {
        // With O_DIRECTORY, the open fails on anything that is not a directory; fsync on the
        // folder makes the new name from the rename survive a power loss.
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool synced = ::fsync (fd) == 0;
        ::close (fd);
        return synced;
    }

    // Temporary files of writers that died before their rename ("NAME.saving-XXXXXX").
    void removeLeftovers (const juce::File& target)
    {
        const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
        for (const auto& leftover : target.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                                 target.getFileName() + ".saving-*"))
            if (leftover.getFileName().length() == target.getFileName().length() + 14
                && leftover.getLastModificationTime() < oldest)
                leftover.deleteFile();
    }
}

juce::String AtomicFileWriter::replace (const juce::File& target, const void* data, size_t size)
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory())
        return failure ("cannot create the folder", folder.getFullPathName());

    // The temporary is in the target's own folder, so the rename never crosses file systems;
    // `mkostemp` rewrites the XXXXXX in place, hence the mutable std::string.
    std::string temporary = (target.getFullPathName() + ".saving-XXXXXX").toStdString();
    const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure ("cannot create a file in", folder.getFullPathName());

    struct stat existing {};
    // The mask keeps the permission bits, including setuid, setgid and sticky, and drops the
    // file-type bits.
    const auto mode = ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;

    juce::String error;
    // `mkostemp` creates the file with mode 0600, so the mode is set before the content goes in.
    if (::fchmod (fd, mode) != 0 || ! writeAll (fd, static_cast<const char*> (data), size))
        error = failure ("cannot write", juce::String (temporary));
    else if (::fsync (fd) != 0)
        error = failure ("cannot flush", juce::String (temporary));

    // `close` can report a delayed write error; it is recorded only when nothing failed earlier,
    // so the first reason wins.
    if (::close (fd) != 0 && error.isEmpty())
        error = failure ("cannot write", juce::String (temporary));

    if (error.isEmpty() && ::rename (temporary.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        error = failure ("cannot replace", target.getFullPathName());

    // The temporary still exists after any failure here, including a failed rename, so it is
    // removed.
    if (error.isNotEmpty())
    {
        ::unlink (temporary.c_str());
        return error;
    }

    // Once the rename has succeeded, the new content is already in place even if this reports an
    // error.
    if (! syncFolder (folder))
        return failure ("cannot flush the folder", folder.getFullPathName());

    // Old temporaries are swept only after a successful replacement.
    removeLeftovers (target);
    return {};
}
