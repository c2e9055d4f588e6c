#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/EngineInbox.h"
#include "core/FxParams.h"
#include "core/MidiDisplayQueue.h"

class VorsanSynth;
class JackMidiQueue;

// The audio processor that the stand-alone wrapper drives: owns the 21
// parameters and the engine, renders blocks, applies MIDI notes, picks the
// engine rate from the device rate and saves/restores the sound.
//
// Threads. Only the thread that renders a block touches the engine while
// blocks run, and it never waits for another thread:
//  - notes played on screen and parameter values, from the message thread or
//    from a host on any thread, are handed over through a queue without
//    locks (EngineInbox); the audio thread applies them at the start of the
//    next block, in their order, before the block's own MIDI;
//  - a rebuild or reset raises busy and then waits until no block is inside
//    the engine; a block that starts meanwhile sees busy and plays silence;
//  - the modulation value for the panel's lamp is copied into an atomic at
//    the end of every block (getModulationValue), and the copies of incoming
//    MIDI for the on-screen keyboard go to the message thread through a queue
//    without locks that wakes it when something arrives (midiDisplayBuffer).
//  - in the stand-alone application, what its JACK MIDI input received
//    waits in a queue without locks (JackMidiQueue) for the next block.
// Values handed over while no block runs (no device yet, a state restored
// before playing, the offline renderer) wait in the queue for the first block;
// the parameter objects, and so the saved state, have them at once.
// Hosts may call any of this from any thread, and run several instances in
// one process: nothing is shared between instances (the stand-alone
// application's JACK MIDI queue is its only processor's at a time).
class VorsanTembrolinAudioProcessor : public juce::AudioProcessor
{
public:
    // The values the framework exchanges are normalised (raw / maxValue).
    // The parameter carries its row's id and its raw range (0..maxValue in
    // steps of 1) for plug-in hosts: without an id, LV2 names parameters
    // after their index, which its manifest cannot spell ("0" and "1" both
    // become "_"); and a host that shows or resets the raw value (LV2's
    // range and default) hands back exactly raw / maxValue, where a
    // normalised default written with six decimals (0.503937 for 64/127)
    // would truncate to the value below.
    class KvoParameter : public juce::RangedAudioParameter
    {
    public:
        KvoParameter (VorsanTembrolinAudioProcessor& owner, int maxValue, int defaultValue,
                      const juce::String& id, const juce::String& name);
        ~KvoParameter() override;

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override;
        float getValueForText (const juce::String& text) const override;
        bool isMetaParameter() const override;
        Category getCategory() const override;
        const juce::NormalisableRange<float>& getNormalisableRange() const override;

        VorsanTembrolinAudioProcessor& owner;
        int maxValue;
        std::atomic<float> value;   // written by any caller, read by the UI poll and the state
        float defaultValue;
        juce::String id;
        juce::String name;

    private:
        const juce::NormalisableRange<float> rawRange;
    };

    VorsanTembrolinAudioProcessor();
    ~VorsanTembrolinAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Hands a raw value (0..127) of row `index` to the engine, which has it
    // from the start of the next block.
    void SetParameter (int index, int value);
    // The text shown beside a control: a percentage, or hertz for row 20.
    juce::String getParameterReadout (int index) const;
    // Hands one MIDI message to the engine for the start of the next block;
    // only notes 48..96 play.
    void ProcessMidiMessage (juce::MidiMessage message);

    // The engine's last modulation value, safe to read from any thread at any
    // time (also while the engine is being rebuilt).
    float getModulationValue() const;
    // Grows by one with every value set on a parameter, from any caller
    // (controls, hosts, a restored state); the stand-alone saves the sound
    // when it has moved, the window copies the values to its controls. A
    // caller that sees a new count also sees the values set before it.
    // Lock-free, any thread.
    std::uint32_t getParameterChangeCount() const { return parameterChanges.load (std::memory_order_acquire); }
    // The system-information query for the news client, composed when asked
    // (its screen size needs the desktop, which a processor without a
    // window, as in the renderer, never touches).
    static juce::String makeSystemQuery();
    // Moves every MIDI event copied since the last call into `destination`
    // (which is cleared first), in the order they arrived; sample positions
    // count on from block to block. Returns true when copies were dropped
    // since the last call (nobody took them for a long time). Called by the
    // user interface (one thread).
    bool takeMidiDisplayEvents (juce::MidiBuffer& destination);

    juce::String dataFolder;
    KvoParameter* params[NumFxParams] = {};
    // Copies of incoming MIDI for the on-screen keyboard (see MidiDisplayQueue).
    MidiDisplayQueue midiDisplayBuffer;
    float engineSampleRate = 44100.0f;
    std::atomic<int> holdSamples { 0 };
    std::atomic<bool> busy { true };
    std::unique_ptr<VorsanSynth> synth;

private:
    // What the audio thread does with what the inbox hands it.
    struct InboxTarget
    {
        VorsanTembrolinAudioProcessor& processor;
        void applyNote (juce::uint8 status, juce::uint8 note, juce::uint8 velocity);
        void applyParameter (int row, int raw);
    };

    // Requires the engine to be ours: a block's thread, or a rebuild.
    void sendAllParameters();
    void applyMidiMessage (const juce::MidiMessage& message);
    // Audio thread: applies one incoming message (when the engine is ours
    // for this block) and copies it for the display.
    void handleIncomingMidi (const juce::uint8* data, int numBytes, int samplePosition, bool haveEngine);
    // Audio thread: true when the engine is there and not busy; it is then
    // the block's until leaveEngine.
    bool enterEngine() noexcept;
    void leaveEngine() noexcept;
    // A rebuild, reset or destruction: raises busy, then waits until no
    // block is inside the engine.
    void takeEngineFromBlocks();

    EngineInbox<> inbox;
    std::atomic<bool> blockInEngine { false };
    std::mutex lifecycleMutex;   // one rebuild / reset at a time
    std::atomic<float> modulationValue { 0.0f };
    std::atomic<std::uint32_t> parameterChanges { 0 };
    int displayPosition = 0;     // audio thread only
    JackMidiQueue* jackMidi = nullptr;   // the stand-alone application's JACK MIDI input

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorsanTembrolinAudioProcessor)
};
