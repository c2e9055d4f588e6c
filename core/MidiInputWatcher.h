#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "core/HeldNotes.h"
#include "core/MidiInputChoice.h"

#include <functional>
#include <map>

// The stand-alone application's MIDI keyboards on ALSA: enables every MIDI
// input device at start and those that appear while it runs, unless the
// player turned one off in the audio settings (MidiInputChoice; the choice
// is kept in the settings under "midiInputsOff"), and releases the notes
// held on a device that goes away or is turned off, through the same queue
// that the devices' notes take to the processor.
//
// On JACK (`isOnJack`) the keyboards reach the instrument through its JACK
// MIDI input, connected to them there, and devices are not enabled here
// (they would play every note twice); the player may still enable one.
//
// The device list is looked at on every `poll` (twice a second), and only
// read again when the sequencer's list of clients and ports has changed or
// the device manager reports a change (the player's choice in the audio
// settings). Message thread, apart from the framework's MIDI callback.
class MidiInputWatcher : private juce::MidiInputCallback, private juce::ChangeListener
{
public:
    MidiInputWatcher (juce::AudioDeviceManager& devices, juce::MidiMessageCollector& notes,
                      juce::PropertySet& settings, std::function<bool()> isOnJack);
    ~MidiInputWatcher() override;

    static constexpr const char* settingsKey = "midiInputsOff";
    static constexpr int pollMilliseconds = 500;

    // Enables, turns off or releases what has changed since the last look.
    void poll();

private:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { settingsChanged = true; }
    void releaseNotesOf (const juce::String& identifier);

    juce::AudioDeviceManager& devices;
    juce::MidiMessageCollector& notes;
    juce::PropertySet& settings;
    std::function<bool()> isOnJack;
    MidiInputChoice choice;
    std::string sequencerList;
    bool settingsChanged = false;

    juce::CriticalSection heldLock;
    std::map<juce::String, HeldNotes> held;   // by device identifier, guarded by heldLock

    JUCE_DECLARE_NON_COPYABLE (MidiInputWatcher)
};
