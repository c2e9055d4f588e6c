/*
 * Keeps the stand-alone's stored sound, audio set-up and settings file current from the message
 * thread. `poll` stores the sound through the holder when the processor or its change count
 * differs from last time, and writes the file when the schedule says it is due. Device-manager
 * broadcasts store the audio set-up between polls.
 */
#include "core/SettingsAutosave.h"

#include "core/PluginProcessor.h"

SettingsAutosave::SettingsAutosave (juce::StandalonePluginHolder& holderToUse, SettingsFile& settingsToUse)
    : holder (holderToUse), settings (settingsToUse), schedule (settingsToUse.getChangeCount())
{
    holder.deviceManager.addChangeListener (this);
}

SettingsAutosave::~SettingsAutosave()
{
    holder.deviceManager.removeChangeListener (this);
}

void SettingsAutosave::poll()
{
    // "Reset to default state" replaces the processor; a new one counts anew.
    if (auto* processor = dynamic_cast<VorsanTembrolinAudioProcessor*> (holder.processor.get()))
    {
        const auto changes = processor->getParameterChangeCount();
        // The pointer is compared too, because a replacement processor may reach the old one's
        // count.
        if (processor != soundSource || changes != soundChanges)
        {
            soundSource = processor;
            soundChanges = changes;
            holder.savePluginState();   // sets "filterState" only when the sound differs
        }
    }

    if (schedule.isDue (juce::Time::getMillisecondCounterHiRes() * 0.001, settings.getChangeCount()))
    {
        settings.save();
        schedule.wrote (settings.getChangeCount());
    }
}

void SettingsAutosave::changeListenerCallback (juce::ChangeBroadcaster*)
{
    holder.saveAudioDeviceState();
}
