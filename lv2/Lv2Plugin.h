#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

#include "core/PluginProcessor.h"
#include "lv2/ControlPortSync.h"
#include "lv2/Lv2EventLoop.h"
#include "lv2/Lv2Ports.h"

// One instance of the LV2 plug-in: the processor, fed by the host's ports.
//
// Every run reads the 21 control ports and applies a moved value through
// the parameter, as a control on the panel does (ControlPortSync says which
// ones), passes the MIDI events of the atom input to processBlock and lets
// it write the two outputs. The sound is saved and restored through the
// state extension as the processor's own document.
class Lv2Plugin
{
public:
    // Null when the host lacks the URID map.
    static Lv2Plugin* create (double sampleRate, const LV2_Feature* const* features);

    void connectPort (uint32_t port, void* data);
    void run (uint32_t sampleCount);

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    VorsanTembrolinAudioProcessor& getProcessor() { return *processor; }

    // The plug-in's window wrote this raw value to the row's port.
    void windowWrotePort (int row, int raw);

    // Bytes of MIDI taken from the host in one run (about 3600 notes).
    static constexpr int midiCapacity = 32768;

private:
    Lv2Plugin (double sampleRate, const LV2_URID_Map& map);

    void applyControlPorts();
    void takeMidi (uint32_t sampleCount);

    const juce::ScopedJuceInitialiser_GUI framework;
    lv2events::PluginMessageThread messageThread;
    std::unique_ptr<VorsanTembrolinAudioProcessor> processor;

    const LV2_URID midiEventType, atomStringType, stateKey;
    const LV2_Atom_Sequence* midiInput = nullptr;
    std::array<float*, 2> outputs {};
    std::array<const float*, NumFxParams> controls {};
    ControlPortSync portSync;

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (Lv2Plugin)
};
