#include "core/PluginProcessor.h"
#include "core/SafeXml.h"
#include "core/SavedState.h"

// The sound is saved as
//   <PRESET><PROGRAM/><PARAM NUM=".." ID=".." ValueMidi=".." ValueFloat="..">name</PARAM>...</PRESET>
// inside the framework's binary XML envelope. Only "ID" and "ValueMidi" are
// read back; the rest is there for people reading the file.

void VorsanTembrolinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement preset ("PRESET");
    preset.createNewChildElement ("PROGRAM");

    for (int row = 0; row < NumFxParams; ++row)
    {
        const KvoParameter& parameter = *params[row];
        auto* element = preset.createNewChildElement ("PARAM");
        element->setAttribute ("NUM", row);
        element->setAttribute ("ID", juce::String (FxParams[row].id));
        element->setAttribute ("ValueMidi", rawFromNormalised (FxParams[row].maxValue, parameter.getValue()));
        element->setAttribute ("ValueFloat", (double) parameter.getValue());
        element->addTextElement (juce::String::fromUTF8 (FxParams[row].name));
    }

    destData.reset();
    copyXmlToBinary (preset, destData);
}

namespace
{
    int rowWithId (const juce::String& id)
    {
        for (int row = 0; row < NumFxParams; ++row)
            if (id == FxParams[row].id)
                return row;

        return -1;
    }

    // Whether the XML text inside the binary envelope, as the framework
    // takes it, can safely be given to its parser.
    bool parserCanTake (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return true;   // not even an envelope: the framework reads nothing
        const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (textLength <= 0)
            return true;

        const auto* text = static_cast<const char*> (data) + 8;
        const auto length = (size_t) juce::jmin (sizeInBytes - 8, textLength);
        return xmlParserCanTake (text, length);
    }
}

std::unique_ptr<juce::XmlElement> parseSavedState (const void* data, int sizeInBytes)
{
    if (! parserCanTake (data, sizeInBytes))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

void VorsanTembrolinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto preset = parseSavedState (data, sizeInBytes);

    if (preset == nullptr || ! preset->getTagName().equalsIgnoreCase ("PRESET"))
        return;

    for (auto* element : preset->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        const int row = rowWithId (element->getStringAttribute ("ID"));
        if (row < 0)
            continue;

        // A damaged or hand-edited value is clamped to the row's range, so
        // that the control and the engine always agree.
        const int maxValue = FxParams[row].maxValue;
        const int raw = juce::jlimit (0, maxValue, element->getIntAttribute ("ValueMidi"));
        params[row]->setValueNotifyingHost (normalisedFromRaw (raw, maxValue));
    }
}
