// The stand-alone's settings-file reader. Each input is the content of a
// settings file. The reader must come back (no hang, no crash) and either
// refuse it or give settings that the framework can then use as the
// wrapper does: every value that looks like XML parsed as XML (the audio
// set-up). Settings it accepts must be written and read back exactly.
#include "FuzzSupport.h"

#include "core/SettingsFile.h"

namespace
{
    juce::String describe (const juce::StringPairArray& values)
    {
        return juce::String (values.size()) + " values: " + values.getDescription();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) SettingsFile::largestFile)
        return 0;

    juce::StringPairArray values (false);
    if (! SettingsFile::parse (reinterpret_cast<const char*> (data), size, values))
        return 0;

    for (const auto& value : values.getAllValues())
        if (value.trimStart().startsWithChar ('<'))
            juce::ignoreUnused (juce::parseXML (value));

    const auto text = SettingsFile::format (values);
    juce::StringPairArray again (false);
    if (! SettingsFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), again))
        fuzzFailure ("settings it read and wrote are unreadable:\n" + text);
    if (again != values)
        fuzzFailure ("settings read back differently: " + describe (values) + " became " + describe (again));
    return 0;
}
