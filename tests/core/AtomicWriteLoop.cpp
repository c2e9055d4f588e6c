// atomic-write-loop FILE: replaces FILE with its numbered versions (see
// atomicWriteVersion) one after the other, for ever, through the writer
// the stand-alone's settings file uses; the test kills it at random moments.
#include "core/AtomicFileWriter.h"
#include "tests/core/AtomicWriteVersions.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: atomic-write-loop FILE\n");
        return 2;
    }
    const juce::File file (juce::String::fromUTF8 (argv[1]));

    for (int version = 0;; version = (version + 1) % atomicWriteVersions)
    {
        const auto text = atomicWriteVersion (version);
        const auto error = AtomicFileWriter::replace (file, text.data(), text.size());
        if (error.isNotEmpty())
        {
            std::fprintf (stderr, "atomic-write-loop: %s\n", error.toRawUTF8());
            return 1;
        }
    }
}
