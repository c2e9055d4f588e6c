#include "core/MidiInputWatcher.h"

#include <fstream>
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
    timerCallback();
    startTimer (500);
}

MidiInputWatcher::~MidiInputWatcher()
{
    stopTimer();
    devices.removeMidiInputDeviceCallback ({}, this);
}

// Whether the device list may have changed since it was last read. Reading
// it makes the framework open (and close) a sequencer client, which every
// other client is told about: not twice a second for nothing.
bool MidiInputWatcher::sequencerChanged()
{
    const auto list = readSequencerList();
    if (list.empty())
        return juce::File ("/dev/snd/seq").exists();   // a sequencer without its list: always look
    return list != sequencerList;
}

void MidiInputWatcher::timerCallback()
{
    if (! sequencerChanged())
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
