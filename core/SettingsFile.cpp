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

    // The framework writes an XML value on one line (as it keeps it in
    // memory), and that writing dereferences a null line ending for an
    // element below the top whose content mixes text and elements (found by
    // fuzzing: the framework's own reader crashed on such a settings file).
    // Its settings never hold text inside XML values.
    bool mixesTextAndElements (const juce::XmlElement& element)
    {
        bool text = false, elements = false;
        for (auto* child : element.getChildIterator())
        {
            if (child->isTextElement())
            {
                text = true;
            }
            else
            {
                elements = true;
                if (mixesTextAndElements (*child))
                    return true;
            }
        }
        return text && elements;
    }

    juce::String asOneLine (const juce::XmlElement& element)
    {
        return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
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
    juce::StringPairArray values (false);
    if (file.existsAsFile() && file.getSize() <= largestFile && file.loadFileAsData (bytes)
        && parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), values))
    {
        getAllProperties().addArray (values);
        fileText = bytes.toString();
        return Loaded::read;
    }

    return moveAside();
}

bool SettingsFile::parse (const char* text, size_t length, juce::StringPairArray& values)
{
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

        const auto* xml = element->getFirstChildElement();
        if (xml != nullptr && mixesTextAndElements (*xml))
            return false;

        const auto value = xml != nullptr ? asOneLine (*xml) : element->getStringAttribute (valueAttribute);

        if (looksLikeXml (value) && ! parserCanTakeValue (value))
            return false;

        values.set (name, value);
    }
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

juce::String SettingsFile::format (const juce::StringPairArray& values)
{
    juce::XmlElement document (fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // As the framework writes it: a value that is XML as a child element,
        // when it reads back as the same text.
        const auto& value = values.getAllValues()[i];
        std::unique_ptr<juce::XmlElement> xml;
        if (looksLikeXml (value) && parserCanTakeValue (value))
            xml = juce::parseXML (value);

        if (xml != nullptr && ! mixesTextAndElements (*xml) && asOneLine (*xml) == value)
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

    juce::String text;
    {
        const juce::ScopedLock valuesLock (getLock());
        text = format (getAllProperties());
    }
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
