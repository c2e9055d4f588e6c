#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Replaces the content of a file so that a process killed, or a machine
// switched off, at any moment leaves either the old file or the new one,
// whole: the new content goes into a temporary file in the same folder
// ("NAME.saving-XXXXXX"), is flushed to the disk, and is renamed over the
// old file; then the folder itself is flushed, so that the rename lasts.
// The file keeps the permissions of the one it replaces (0644 for a new one).
// A temporary file is removed when anything fails; one is left behind only
// when the process dies between its creation and the rename, and such
// leftovers go with the next successful replacement (once they are older
// than a minute, so that another process's write in progress is left alone).
class AtomicFileWriter
{
public:
    // Returns an empty string on success, otherwise what went wrong, in a
    // few words with the system's reason.
    static juce::String replace (const juce::File& target, const void* data, size_t size);
};
