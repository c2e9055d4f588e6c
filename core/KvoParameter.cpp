#include "core/PluginProcessor.h"

#include <cstring>

using KvoParameter = VorsanTembrolinAudioProcessor::KvoParameter;

KvoParameter::KvoParameter (VorsanTembrolinAudioProcessor& ownerToUse, int maxValueToUse, int defaultValueToUse,
                            const juce::String& idToUse, const juce::String& nameToUse)
    : juce::RangedAudioParameter (juce::ParameterID { idToUse, 1 }, nameToUse),
      owner (ownerToUse),
      maxValue (maxValueToUse),
      value (normalisedFromRaw (defaultValueToUse, maxValueToUse)),
      defaultValue (normalisedFromRaw (defaultValueToUse, maxValueToUse)),
      id (idToUse),
      name (nameToUse),
      rawRange (0.0f, (float) maxValueToUse, 1.0f)
{
}

KvoParameter::~KvoParameter() = default;

float KvoParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

namespace
{
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
}

// Not clamped: the raw value is range-tested by the processor.
// Hosts set parameters from several threads at once (automation on the audio
// thread, the user interface, a state restore on a worker), and none of them
// may wait for another. Whichever value stays is the one the engine gets:
// having handed a value over, a setter looks again, and hands over the value
// it finds if another setter stored a newer one meanwhile. The last hand-over
// is always followed by a look that finds its own value.
void KvoParameter::setValue (float newValue)
{
    value.store (newValue);
    // Released, so that whoever sees the new count also sees this value.
    owner.parameterChanges.fetch_add (1, std::memory_order_release);

    for (float handed = newValue;;)
    {
        owner.SetParameter (getParameterIndex(), rawFromNormalised (maxValue, handed));

        const float now = value.load();
        if (sameBits (now, handed))
            break;
        handed = now;
    }
}

float KvoParameter::getDefaultValue() const { return defaultValue; }

juce::String KvoParameter::getName (int) const { return name; }

juce::String KvoParameter::getLabel() const { return {}; }

float KvoParameter::getValueForText (const juce::String& text) const
{
    return text.getFloatValue();
}

bool KvoParameter::isMetaParameter() const { return true; }

juce::AudioProcessorParameter::Category KvoParameter::getCategory() const
{
    return genericParameter;
}

const juce::NormalisableRange<float>& KvoParameter::getNormalisableRange() const
{
    return rawRange;
}
