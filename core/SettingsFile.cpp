#include "core/SettingsFile.h"

#include "core/AtomicFileWriter.h"
#include "core/SafeXml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
    // The framework's names in its settings format.
    constexpr const char* fileTag = "PROPERTIES";
    constexpr const char* valueTag = "VALUE";
    constexpr const char* nameAttribute = "name";
    constexpr const char* valueAttribute = "val";

    // A value that the framework parses as XML when asked for it (the audio
    // set-up): its parser goes past leading white space and looks further
    // only at a "<".
    bool looksLikeXml (const juce::String& value)
    {
        return value.trimStart().startsWithChar ('<');
    }

    bool parserCanTakeValue (const juce::String& value)
    {
        return xmlParserCanTake (value.toRawUTF8(), value.getNumBytesAsUTF8());
    }

    void say (const juce::String& message)
    {
        std::fprintf (stderr, "VorsanTembrolin: %s\n", message.toRawUTF8());
        std::fflush (stderr);
    }
}

SettingsFile::SettingsFile (juce::File fileToUse)
    : juce::PropertySet (false), file (std::move (fileToUse))
{
}

SettingsFile::Loaded SettingsFile::load()
{
    clear();
    fileText.clear();

    if (! file.exists())
        return Loaded::missing;

    juce::MemoryBlock bytes;
    if (file.existsAsFile() && file.getSize() <= largestFile && file.loadFileAsData (bytes) && readValues (bytes))
        return Loaded::read;

    clear();
    return moveAside();
}

bool SettingsFile::readValues (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    size_t length = bytes.getSize();

    // The framework skips a UTF-8 byte-order mark when it reads a file.
    if (length >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        length -= 3;
    }

    const auto document = parseXmlSafely (text, length);
    if (document == nullptr || ! document->hasTagName (fileTag))
        return false;

    for (auto* element : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        const auto value = element->getFirstChildElement() != nullptr
                               ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : element->getStringAttribute (valueAttribute);

        if (looksLikeXml (value) && ! parserCanTakeValue (value))
            return false;

        getAllProperties().set (name, value);
    }

    fileText = juce::String::fromUTF8 (text, (int) length);
    return true;
}

SettingsFile::Loaded SettingsFile::moveAside()
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + stamp);
    for (int n = 2; aside.exists(); ++n)
        aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + stamp + "-" + juce::String (n));

    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
    {
        movedAsideFile = aside;
        say ("the settings file " + file.getFullPathName() + " cannot be read; it is kept as "
             + aside.getFullPathName() + ", and the application starts with its default settings and sound");
        return Loaded::movedAside;
    }

    mayWrite = false;
    say ("the settings file " + file.getFullPathName() + " cannot be read, nor renamed (" + juce::String (std::strerror (errno))
         + "); the application starts with its default settings and sound and leaves the file as it is");
    return Loaded::leftInPlace;
}

juce::String SettingsFile::toText()
{
    juce::XmlElement document (fileTag);

    const juce::ScopedLock valuesLock (getLock());
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // As the framework writes it: a value that is XML as a child element.
        const auto& value = values.getAllValues()[i];
        std::unique_ptr<juce::XmlElement> xml;
        if (looksLikeXml (value) && parserCanTakeValue (value))
            xml = juce::parseXML (value);

        if (xml != nullptr)
            element->addChildElement (xml.release());
        else
            element->setAttribute (valueAttribute, value);
    }

    return document.toString();
}

bool SettingsFile::save()
{
    if (! mayWrite)
        return false;

    const auto text = toText();
    if (text == fileText && file.existsAsFile())
        return true;

    const auto error = AtomicFileWriter::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (error.isNotEmpty())
    {
        if (! lastWriteFailed)
            say ("cannot save the settings: " + error);
        lastWriteFailed = true;
        return false;
    }

    lastWriteFailed = false;
    fileText = text;
    return true;
}

void SettingsFile::propertyChanged()
{
    ++changes;
}
