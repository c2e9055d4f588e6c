#include <gtest/gtest.h>

#include "core/HeldNotes.h"
#include "core/JackMidiQueue.h"
#include "core/MidiInputChoice.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
    using Notes = std::vector<std::pair<int, int>>;   // channel 0..15, note

    Notes releaseAll (HeldNotes& held)
    {
        Notes released;
        held.releaseAll ([&released] (int channel, int note) { released.emplace_back (channel, note); });
        return released;
    }

    void play (HeldNotes& held, std::uint8_t status, std::uint8_t note, std::uint8_t velocity)
    {
        const std::uint8_t bytes[3] = { status, note, velocity };
        held.update (bytes, 3);
    }
}

TEST (HeldNotes, ReleasesWhatIsStillDownOnEachChannelOnce)
{
    HeldNotes held;
    EXPECT_FALSE (held.any());
    play (held, 0x90, 60, 100);
    play (held, 0x90, 64, 100);
    play (held, 0x9f, 127, 1);      // channel 16, the highest note
    play (held, 0x93, 0, 90);       // channel 4, the lowest note
    play (held, 0x80, 60, 0);       // up
    play (held, 0x93, 0, 0);        // a note-on with velocity 0 is up too
    play (held, 0x90, 64, 100);     // struck again while down
    play (held, 0xb0, 64, 127);     // a controller changes nothing
    const std::uint8_t shortMessage[2] = { 0x90, 70 };
    held.update (shortMessage, 2);

    EXPECT_TRUE (held.any());
    EXPECT_EQ (releaseAll (held), (Notes { { 0, 64 }, { 15, 127 } }));
    EXPECT_FALSE (held.any());
    EXPECT_TRUE (releaseAll (held).empty());
}

namespace
{
    using Messages = std::vector<std::vector<std::uint8_t>>;

    Messages drain (JackMidiQueue& queue)
    {
        Messages taken;
        queue.drain ([&taken] (const std::uint8_t* bytes, int size) { taken.emplace_back (bytes, bytes + size); });
        return taken;
    }

    void push (JackMidiQueue& queue, std::vector<std::uint8_t> bytes)
    {
        queue.push (bytes.data(), (int) bytes.size());
    }
}

// Short messages pass in their order; system exclusive and longer messages
// do not. What is still down when the input goes away is released once.
TEST (JackMidiQueue, HandsOverShortMessagesAndReleasesWhatIsHeld)
{
    auto queue = std::make_unique<JackMidiQueue>();
    push (*queue, { 0x90, 60, 100 });
    push (*queue, { 0xb0, 1, 64 });
    push (*queue, { 0xf0, 0x7e, 0xf7 });
    push (*queue, { 0x91, 64, 90, 0 });
    push (*queue, { 0x91, 64, 90 });
    push (*queue, { 0xc0, 5 });
    push (*queue, { 0x80, 60, 0 });

    EXPECT_EQ (drain (*queue), (Messages { { 0x90, 60, 100 }, { 0xb0, 1, 64 }, { 0x91, 64, 90 }, { 0xc0, 5 }, { 0x80, 60, 0 } }));
    EXPECT_TRUE (drain (*queue).empty());

    queue->releaseHeldNotes();
    EXPECT_EQ (drain (*queue), (Messages { { 0x81, 64, 64 } }));
    queue->releaseHeldNotes();
    EXPECT_TRUE (drain (*queue).empty());
}

// A full queue drops what comes: a note-on that did not get in is not
// released later, a note-off that did not get in leaves its note to the
// release.
TEST (JackMidiQueue, WhenFullDropsAndStillReleasesWhatSounds)
{
    auto queue = std::make_unique<JackMidiQueue>();
    push (*queue, { 0x90, 60, 100 });
    for (int i = 1; i < JackMidiQueue::capacity - 1; ++i)
        push (*queue, { 0xb0, 7, (std::uint8_t) (i & 127) });
    push (*queue, { 0x90, 62, 100 });   // no room
    push (*queue, { 0x80, 60, 0 });     // no room

    const auto taken = drain (*queue);
    ASSERT_EQ (taken.size(), (size_t) JackMidiQueue::capacity - 1);
    EXPECT_EQ (taken.front(), (std::vector<std::uint8_t> { 0x90, 60, 100 }));

    queue->releaseHeldNotes();
    EXPECT_EQ (drain (*queue), (Messages { { 0x80, 60, 64 } }));
}

namespace
{
    // The framework's side: which devices are there and which are enabled.
    struct Devices
    {
        juce::Array<MidiInputChoice::Device> available;
        std::set<juce::String> enabled;

        MidiInputChoice::IsEnabled isEnabled() const
        {
            return [this] (const juce::String& id) { return enabled.count (id) > 0; };
        }

        // One poll of the application: the choice's changes carried out.
        MidiInputChoice::Changes poll (MidiInputChoice& choice)
        {
            auto changes = choice.update (available, isEnabled());
            for (const auto& id : changes.disable)
                enabled.erase (id);
            for (const auto& id : changes.enable)
                enabled.insert (id);
            choice.settle (isEnabled());
            return changes;
        }
    };

    juce::StringArray ids (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (auto* id : list)
            result.add (id);
        return result;
    }
}

// A session with a board: keyboards plugged in and out, one turned off and
// on again in the audio settings. No hardware: the device lists are given.
TEST (MidiInputChoice, EnablesDevicesAsTheyAppearUnlessThePlayerTurnedThemOff)
{
    const MidiInputChoice::Device through { "Midi Through Port-0", "14-0" }, keys { "Keystation 49 MIDI 1", "24-0" },
                                  keysAgain { "Keystation 49 MIDI 1", "28-0" }, pads { "Pads", "32-0" },
                                  timer { "Timer", "0-0" }, announce { "Announce", "0-1" };
    Devices devices;
    MidiInputChoice choice;

    struct Step
    {
        const char* what;
        std::function<void()> before;
        juce::StringArray enable, disable, release, turnedOff;
        bool turnedOffChanged;
    };
    const Step steps[] = {
        { "start: every device but the system's own ports",
          [&] { devices.available = { timer, announce, through, keys }; },
          ids ({ "14-0", "24-0" }), {}, {}, {}, false },
        { "nothing happens", [] {}, {}, {}, {}, {}, false },
        { "the player turns the keyboard off",
          [&] { devices.enabled.erase ("24-0"); },
          {}, {}, ids ({ "24-0" }), ids ({ "Keystation 49 MIDI 1" }), true },
        { "the keyboard is unplugged",
          [&] { devices.available = { timer, announce, through }; },
          {}, {}, ids ({ "24-0" }), ids ({ "Keystation 49 MIDI 1" }), false },
        { "plugged in again under another number: still off",
          [&] { devices.available = { timer, announce, through, keysAgain }; },
          {}, {}, {}, ids ({ "Keystation 49 MIDI 1" }), false },
        { "the player turns it on",
          [&] { devices.enabled.insert ("28-0"); },
          {}, {}, {}, {}, true },
        { "unplugged while enabled: disabled, its notes released",
          [&] { devices.available = { timer, announce, through }; },
          {}, ids ({ "28-0" }), ids ({ "28-0" }), {}, false },
        { "a new device",
          [&] { devices.available = { timer, announce, through, pads }; },
          ids ({ "32-0" }), {}, {}, {}, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.before();
        const auto changes = devices.poll (choice);
        EXPECT_EQ (changes.enable, step.enable);
        EXPECT_EQ (changes.disable, step.disable);
        EXPECT_EQ (changes.release, step.release);
        EXPECT_EQ (choice.getTurnedOff(), step.turnedOff);
        EXPECT_EQ (changes.turnedOffChanged, step.turnedOffChanged);
    }
    EXPECT_EQ (devices.enabled, (std::set<juce::String> { "14-0", "32-0" }));
}

// The choice kept in the settings holds at the next start, also against an
// audio set-up that had the device enabled.
TEST (MidiInputChoice, ATurnedOffDeviceStaysOffAfterARestart)
{
    MidiInputChoice first;
    Devices devices;
    const MidiInputChoice::Device keys { "Keys", "20-0" }, pads { "Pads", "24-0" };
    devices.available = { keys, pads };
    devices.poll (first);
    devices.enabled.erase ("24-0");
    devices.poll (first);
    const auto kept = first.turnedOffAsText();

    MidiInputChoice second (MidiInputChoice::turnedOffFromText (kept));
    Devices restarted;
    restarted.available = { keys, pads };
    restarted.enabled = { "24-0" };
    const auto changes = restarted.poll (second);
    EXPECT_EQ (changes.enable, ids ({ "20-0" }));
    EXPECT_EQ (changes.disable, ids ({ "24-0" }));
    EXPECT_EQ (restarted.enabled, (std::set<juce::String> { "20-0" }));
    EXPECT_EQ (second.getTurnedOff(), ids ({ "Pads" }));
}
