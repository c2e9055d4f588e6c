/*
 * Keeps the devices seen at the last settle with their enabled state, and the names the player
 * turned off. update handles three cases: devices that are gone, known devices whose enabled state
 * flipped since the last settle (the player's choice, recorded by name), and new devices (enabled
 * or disabled to follow the list). The caller applies the changes, then calls settle, so the next
 * update compares against the resulting states.
 */
#include "core/MidiInputChoice.h"

#include <algorithm>

namespace
{
    bool sameDevice (const MidiInputChoice::Device& a, const MidiInputChoice::Device& b)
    {
        // Both must match: a device back under a new identifier counts as new.
        return a.identifier == b.identifier && a.name == b.name;
    }
}

MidiInputChoice::MidiInputChoice (juce::StringArray turnedOffNames)
    : turnedOff (std::move (turnedOffNames))
{
    turnedOff.removeEmptyStrings();
    turnedOff.removeDuplicates (false);
}

juce::StringArray MidiInputChoice::turnedOffFromText (const juce::String& text)
{
    auto names = juce::StringArray::fromLines (text);
    names.removeEmptyStrings();
    return names;
}

MidiInputChoice::Changes MidiInputChoice::update (const juce::Array<Device>& available, const IsEnabled& isEnabled)
{
    Changes changes;
    // Copied to compare afterwards for turnedOffChanged.
    const auto turnedOffBefore = turnedOff;

    for (const auto& old : known)
        if (std::none_of (available.begin(), available.end(), [&old] (const Device& d) { return sameDevice (d, old.device); }))
        {
            changes.release.add (old.device.identifier);
            if (isEnabled (old.device.identifier))
                changes.disable.add (old.device.identifier);
        }

    std::vector<Known> now;
    for (const auto& device : available)
    {
        // System ports never enter known, so they are never released or changed.
        if (isSystemPort (device))
            continue;

        const bool enabled = isEnabled (device.identifier);
        const auto old = std::find_if (known.begin(), known.end(), [&device] (const Known& k) { return sameDevice (k.device, device); });

        if (old != known.end())
        {
            // Example: enabled at the last settle, disabled now: the name is remembered and the
            // device's notes are released.
            if (old->enabled && ! enabled)
            {
                turnedOff.addIfNotAlreadyThere (device.name);
                changes.release.add (device.identifier);
            }
            else if (! old->enabled && enabled)
            {
                turnedOff.removeString (device.name);
            }
        }
        else
        {
            // A new device is wanted unless its name is in the turned-off list.
            const bool wanted = ! turnedOff.contains (device.name);
            if (wanted && ! enabled)
                changes.enable.add (device.identifier);
            else if (! wanted && enabled)
                changes.disable.add (device.identifier);
        }

        now.push_back ({ device, enabled });
    }

    known = std::move (now);
    changes.turnedOffChanged = turnedOff != turnedOffBefore;
    return changes;
}

void MidiInputChoice::settle (const IsEnabled& isEnabled)
{
    // Records the states that resulted from carrying out the changes, so they are not taken for
    // the player's choice next time.
    for (auto& k : known)
        k.enabled = isEnabled (k.device.identifier);
}
