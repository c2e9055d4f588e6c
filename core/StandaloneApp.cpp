// The stand-alone application: the framework's plug-in wrapper window with
// the settings the instrument uses, quitting through one path that saves the
// sound, whether the window is closed or the process is told to stop by a
// signal. Its settings file is read only when it is safe to parse, kept up
// to date while the application runs, and written so that a power cut never
// leaves it half written. MIDI keyboards plugged in at any time play.
// Built into the stand-alone program only.

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

#include "core/JackDevice.h"
#include "core/MidiInputWatcher.h"
#include "core/PluginProcessor.h"
#include "core/QuitOnSignal.h"
#include "core/SettingsAutosave.h"
#include "core/SettingsFile.h"
#include "ui/RepaintPacer.h"
#include "ui/RepaintTickTasks.h"

namespace
{
    class VorsanStandaloneApp : public juce::JUCEApplication
    {
    public:
        VorsanStandaloneApp() = default;

        const juce::String getApplicationName() override    { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override          { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            // ~/.config/VorsanTembrolin.settings, by the framework's rule.
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
            options.folderName = "~/.config";

            settings = std::make_unique<SettingsFile> (options.getDefaultFile());
            settings->load();

            juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };

            // Before the window opens: it takes its pace from the displays.
            pacer = RepaintPacer::start();

            window = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                settings.get(), false, juce::String(), nullptr,
                juce::Array<juce::StandalonePluginHolder::PluginInOuts> (channels, juce::numElementsInArray (channels)));

            window->setVisible (true);

            auto& holder = *window->pluginHolder;
            JackDevice::replaceFrameworkType (holder.deviceManager);   // audio and MIDI on one JACK client
            autosave = std::make_unique<SettingsAutosave> (holder, *settings);
            midiInputs = std::make_unique<MidiInputWatcher> (
                holder.deviceManager, holder.player.getMidiMessageCollector(), *settings,
                [&holder] { return JackDevice::isPlayingThrough (holder.deviceManager); });

            // Both look for changes on the window's repaint tick, which runs
            // anyway, rather than waking the process on timers of their own.
            ticks = std::make_unique<RepaintTickTasks> (*window);
            ticks->add (SettingsAutosave::pollMilliseconds, [this] { autosave->poll(); });
            ticks->add (MidiInputWatcher::pollMilliseconds, [this] { midiInputs->poll(); });

            // The framework's own keyboard-break handling quits without saving.
            quitOnSignal = std::make_unique<QuitOnSignal> ([this] { systemRequestedQuit(); });
        }

        // Every way out comes here: the window's close button saves and quits
        // on its own, everything else (signals, the system) asks through this.
        void systemRequestedQuit() override
        {
            if (window != nullptr)
                window->pluginHolder->savePluginState();

            // An open dialog is closed first; quitting follows once it is gone.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
                return;
            }

            quit();
        }

        void shutdown() override
        {
            ticks = nullptr;
            midiInputs = nullptr;
            autosave = nullptr;
            window = nullptr;   // stores the window position and the audio set-up
            pacer = nullptr;
            if (settings != nullptr)
                settings->save();
            quitOnSignal = nullptr;
        }

    private:
        std::unique_ptr<SettingsFile> settings;
        std::unique_ptr<RepaintPacer> pacer;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
        std::unique_ptr<SettingsAutosave> autosave;
        std::unique_ptr<MidiInputWatcher> midiInputs;
        std::unique_ptr<RepaintTickTasks> ticks;
        std::unique_ptr<QuitOnSignal> quitOnSignal;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new VorsanStandaloneApp();
}
