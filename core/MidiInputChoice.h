#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Which of the system's MIDI input devices (the framework's ALSA inputs) the
// stand-alone application listens to: every one, at start and as it
// appears, unless the player turned it off in the audio settings. That
// choice is remembered by the device's name (ALSA's numbers change from one
// plugging to the next) until the player turns the device on again.
//
// The device lists come from the caller, so that this works without any
// hardware: call `update` with the devices there now and whether each is
// enabled, carry out the changes it returns, then call `settle` with the
// states that resulted. A device that was enabled when last settled and is
// not now was turned off by the player; one that is gone, or turned off, has
// its held notes released.
class MidiInputChoice
{
public:
    struct Device
    {
        juce::String name, identifier;
    };

    struct Changes
    {
        juce::StringArray enable;          // identifiers to enable
        juce::StringArray disable;         // identifiers to disable
        juce::StringArray release;         // identifiers whose held notes are to be released
        bool turnedOffChanged = false;     // getTurnedOff() is to be stored again
    };

    using IsEnabled = std::function<bool (const juce::String& identifier)>;

    explicit MidiInputChoice (juce::StringArray turnedOffNames = {});

    Changes update (const juce::Array<Device>& available, const IsEnabled& isEnabled);
    void settle (const IsEnabled& isEnabled);

    // The names of the devices the player turned off.
    const juce::StringArray& getTurnedOff() const { return turnedOff; }

    // The turned-off names as one settings value, and back.
    juce::String turnedOffAsText() const { return turnedOff.joinIntoString ("\n"); }
    static juce::StringArray turnedOffFromText (const juce::String& text);

    // ALSA's own client 0 ("System": its timer and its announcements) lists
    // readable ports too; they carry no notes and are left alone.
    static bool isSystemPort (const Device& device) { return device.identifier.startsWith ("0-"); }

private:
    struct Known
    {
        Device device;
        bool enabled;
    };

    std::vector<Known> known;
    juce::StringArray turnedOff;
};
