#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <bitset>
#include <functional>
#include <memory>

#include "core/PluginProcessor.h"
#include "ui/ChangeGestures.h"
#include "ui/ImgToggleButton.h"
#include "ui/ImgVerticalSlider.h"
#include "ui/KeyboardCustom.h"
#include "ui/PreparedPicture.h"
#include "ui/RepaintTickTasks.h"
#include "ui/StaticImage.h"

// The instrument's front panel: the panel photograph with image-drawn faders
// and switches over the painted slots, the modulation lamp and the on-screen
// keyboard in the well below.
//
// Every control carries its parameter's catalogue identifier as component ID;
// the panel finds controls and parameters through that identifier alone.
// Controls send their changes straight to the parameters, each user change
// wrapped in a change gesture (a drag is one gesture); the way back is
// Update, called by the main window's poll without notifications, so nothing
// echoes. Keys played with the mouse go to the processor as notes; incoming
// MIDI, handed over by the processor, is only mirrored on the keyboard.
class MainSection : public juce::Component,
                    public juce::Slider::Listener,
                    public juce::Button::Listener,
                    public juce::MidiKeyboardState::Listener
{
public:
    static constexpr int panelWidth = 1340;
    static constexpr int panelHeight = 1013;
    static constexpr int faderCount = 15;
    static constexpr int switchCount = 5;

    // Inclusive pixel bounds of the name plate: a click there asks for the
    // about screen.
    static inline const juce::Rectangle<int> namePlate { 104, 173, 324, 22 };

    explicit MainSection (VorsanTembrolinAudioProcessor& processor);
    ~MainSection() override;

    // Sets the control whose component ID is `id` without notifying anyone:
    // a fader takes the value, a switch is on for any value above 0. An
    // unknown ID does nothing. A control that already shows the value is not
    // repainted.
    void Update (const juce::String& id, float value);

    // The catalogue row with this identifier (exact match), -1 if none.
    static int getIntParamIdFromTextId (const juce::String& id);

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    // Mirrors on the keyboard the MIDI events that reached the processor
    // since the last look; true if there were any. The processor wakes the
    // panel when MIDI arrives after a quiet spell, and the first keys are
    // painted at once; while it keeps coming the window's repaint tick looks
    // (followIncomingMidi), and stops following at the first look that finds
    // nothing. Nothing looks while no MIDI comes.
    bool showIncomingMidi();
    void followIncomingMidi();
    bool isFollowingMidi() const { return followingMidi; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onAboutRequest;

    VorsanTembrolinAudioProcessor& processor;
    std::array<std::unique_ptr<ImgVerticalSlider>, faderCount> faders;
    std::array<std::unique_ptr<ImgToggleButton>, switchCount> switches;
    std::unique_ptr<StaticImage> modLamp;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<KeyboardCustom> keyboard;

private:
    // Value bubble, readout and double-click reset for every fader.
    void addParameterExtra();
    void applyIncomingMidi (const juce::MidiMessage& message);
    // Copies were dropped: lets go of every key shown from MIDI.
    void releaseKeysFromMidi();
    // The processor's wake-up: MIDI arrived after a quiet spell.
    void midiArrived();

    ChangeGestures gestures;
    juce::Image background;
    PreparedPicture preparedBackground;
    // The events taken from the processor; its storage is kept, so taking
    // does not allocate once it has grown.
    juce::MidiBuffer incomingMidi;
    // Keys held with the mouse (channel 1), which MIDI never releases
    // except by an all-notes-off.
    std::bitset<128> keysFromScreen;
    int watchedHandle = -1;
    bool followingMidi = false;
    // Last, so that it stops before anything it looks at goes.
    RepaintTickTasks ticks { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainSection)
};
