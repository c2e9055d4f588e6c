#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "core/SaveSchedule.h"
#include "core/SettingsFile.h"

// Keeps the stand-alone's settings file up to date while it runs, so that
// switching the machine off loses nothing: the sound goes into the settings
// whenever a parameter has changed (from the panel, the edit panel or a
// restored state), the audio and MIDI set-up whenever the device manager
// reports a change, and the file is written when the settings come to rest
// (SaveSchedule: within two seconds of any change), provided `poll` is
// called every `pollMilliseconds`. Nothing is written while nothing
// changes; the audio thread is never involved. Message thread.
class SettingsAutosave : private juce::ChangeListener
{
public:
    static constexpr int pollMilliseconds = 250;

    SettingsAutosave (juce::StandalonePluginHolder& holder, SettingsFile& settings);
    ~SettingsAutosave() override;

    // Takes the sound into the settings when it has changed, and writes the
    // file when it is due.
    void poll();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::StandalonePluginHolder& holder;
    SettingsFile& settings;
    SaveSchedule schedule;
    const void* soundSource = nullptr;
    std::uint32_t soundChanges = 0;

    JUCE_DECLARE_NON_COPYABLE (SettingsAutosave)
};
