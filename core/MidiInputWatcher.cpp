#include "core/MidiInputWatcher.h"

#include <fstream>
#include <utility>
#include <sstream>

namespace
{
    // The sequencer's clients and ports, as the kernel lists them; empty when
    // there is no sequencer (or no such list).
    std::string readSequencerList()
    {
        std::ifstream in ("/proc/asound/seq/clients");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

MidiInputWatcher::MidiInputWatcher (juce::AudioDeviceManager& devicesToUse, juce::MidiMessageCollector& notesToUse,
                                    juce::PropertySet& settingsToUse, std::function<bool()> onJack)
    : devices (devicesToUse),
      notes (notesToUse),
      settings (settingsToUse),
      isOnJack (std::move (onJack)),
      choice (MidiInputChoice::turnedOffFromText (settings.getValue (settingsKey)))
{
    devices.addMidiInputDeviceCallback ({}, this);
    devices.addChangeListener (this);
}

MidiInputWatcher::~MidiInputWatcher()
{
    devices.removeChangeListener (this);
    devices.removeMidiInputDeviceCallback ({}, this);
}

void MidiInputWatcher::poll()
{
    // Reading the device list makes the framework open (and close) a
    // sequencer client, which every other client is told about: not twice a
    // second for nothing. It is read when the sequencer's list of clients
    // and ports has changed (a device came or went, a connection was made),
    // or the device manager reports a change; always when there is a
    // sequencer but no such list; never without a sequencer.
    const auto list = readSequencerList();
    const bool asked = std::exchange (settingsChanged, false);
    if (list.empty() ? ! juce::File ("/dev/snd/seq").exists() : (list == sequencerList && ! asked))
        return;

    juce::Array<MidiInputChoice::Device> available;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        available.add ({ device.name, device.identifier });

    const auto isEnabled = [this] (const juce::String& identifier) { return devices.isMidiInputDeviceEnabled (identifier); };
    const auto changes = choice.update (available, isEnabled);

    for (const auto& identifier : changes.disable)
        devices.setMidiInputDeviceEnabled (identifier, false);
    if (! isOnJack())
        for (const auto& identifier : changes.enable)
            devices.setMidiInputDeviceEnabled (identifier, true);
    for (const auto& identifier : changes.release)
        releaseNotesOf (identifier);

    choice.settle (isEnabled);
    if (changes.turnedOffChanged)
        settings.setValue (settingsKey, choice.turnedOffAsText());

    // Read after the framework's own client has come and gone.
    sequencerList = readSequencerList();
}

void MidiInputWatcher::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (source == nullptr)
        return;

    const juce::ScopedLock lock (heldLock);
    held[source->getIdentifier()].update (message.getRawData(), message.getRawDataSize());
}

void MidiInputWatcher::releaseNotesOf (const juce::String& identifier)
{
    HeldNotes notesOfDevice;
    {
        const juce::ScopedLock lock (heldLock);
        const auto found = held.find (identifier);
        if (found == held.end())
            return;
        notesOfDevice = found->second;
        held.erase (found);
    }

    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    notesOfDevice.releaseAll ([this, now] (int channel, int note)
    {
        notes.addMessageToQueue (juce::MidiMessage::noteOff (channel + 1, note, (juce::uint8) 64).withTimeStamp (now));
    });
}
