#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// The stand-alone application's settings (audio device, window position,
// the current sound, ...) and the file that keeps them, in the framework's
// settings format (<PROPERTIES><VALUE name=".." val=".."/>...</PROPERTIES>,
// a value that is XML as a child element), so that files written by either
// read the same in the other.
//
// Reading never hands the framework's XML parser a text it cannot take (see
// SafeXml.h): a file that is not safe to parse, is not such a document, or
// holds an XML value that is not safe to parse is unreadable. An unreadable
// file is moved aside, never overwritten: renamed to
// "NAME.unreadable-YYYYMMDD-HHMMSS" beside it, its bytes kept, which is said
// once on standard error; the settings then start empty (the defaults).
//
// Writing goes through AtomicFileWriter, and only when the text differs from
// what the file holds. Message thread only, apart from the change count.
class SettingsFile : public juce::PropertySet
{
public:
    explicit SettingsFile (juce::File file);

    enum class Loaded
    {
        missing,      // no file yet: empty settings
        read,         // the file's settings
        movedAside,   // unreadable, renamed (getMovedAsideFile): empty settings
        leftInPlace   // unreadable and could not be renamed: empty settings, never saved
    };
    Loaded load();

    // Writes the settings when they differ from the file's content. Returns
    // false when writing failed (said once on standard error until a write
    // succeeds again) or is not allowed (leftInPlace).
    bool save();

    // Grows by one with every change of a value.
    std::uint64_t getChangeCount() const { return changes.load(); }

    const juce::File& getFile() const { return file; }
    const juce::File& getMovedAsideFile() const { return movedAsideFile; }

    // Settings files larger than this are unreadable: this program writes a
    // few kilobytes.
    static constexpr juce::int64 largestFile = 1 << 20;

    // The settings in a file's text (length bytes), added to `values`; false
    // when the text is unreadable.
    static bool parse (const char* text, size_t length, juce::StringPairArray& values);
    // The file's text for `values`, which parse reads back exactly.
    static juce::String format (const juce::StringPairArray& values);

protected:
    void propertyChanged() override;

private:
    Loaded moveAside();

    const juce::File file;
    juce::File movedAsideFile;
    juce::String fileText;   // what the file holds, as this class wrote or read it
    bool mayWrite = true;
    bool lastWriteFailed = false;
    std::atomic<std::uint64_t> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
