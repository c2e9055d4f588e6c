#include "core/PluginProcessor.h"

#include "core/JackMidiQueue.h"
#include "engine/VorsanSynth.h"
#include "ui/PluginEditor.h"

#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
    constexpr int lowestNote = 48;
    constexpr int highestNote = 96;

    // The engine runs at 48000 Hz for the exact 48 kHz family, else at 44100 Hz.
    float engineRateFor (double deviceRate)
    {
        if (deviceRate == 48000.0 || deviceRate == 96000.0
            || deviceRate == 192000.0 || deviceRate == 384000.0)
            return 48000.0f;

        return 44100.0f;
    }

    // Extra output samples for which each engine sample is repeated.
    int holdSamplesFor (double deviceRate, float engineRate)
    {
        const float ratio = (float) deviceRate / engineRate;

        if (! (ratio >= 0.0f && ratio < 1.0e6f))   // no device rate at all: no hold
            return 0;

        return (int) ratio - 1;
    }
}

VorsanTembrolinAudioProcessor::VorsanTembrolinAudioProcessor()
{
    busy = true;
    engineSampleRate = 44100.0f;

    dataFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                 + "/" + "Vorsan" + "/" + "VorsanTembrolin" + "/";

    for (int row = 0; row < NumFxParams; ++row)
    {
        const FxParamDef& def = FxParams[row];
        params[row] = new KvoParameter (*this, def.maxValue, def.defaultValue,
                                        juce::String (def.id), juce::String::fromUTF8 (def.name));
        addParameter (params[row]);
    }

    busy = true;
    synth = std::make_unique<VorsanSynth> (44100.0f);
    busy = false;

    sendAllParameters();

    // The stand-alone application's JACK device hands over what its MIDI
    // input receives; the plug-ins take MIDI from their hosts only.
    if (wrapperType == wrapperType_Standalone)
        jackMidi = &JackMidiQueue::ofStandalone();
}

VorsanTembrolinAudioProcessor::~VorsanTembrolinAudioProcessor()
{
    const std::lock_guard<std::mutex> lifecycle (lifecycleMutex);
    takeEngineFromBlocks();
    synth.reset();
}

juce::String VorsanTembrolinAudioProcessor::makeSystemQuery()
{
    using juce::SystemStats;

    int width = 0, height = 0;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        width = display->userArea.getWidth();
        height = display->userArea.getHeight();
    }

    return "&osnm=" + SystemStats::getOperatingSystemName()
         + "&cpuv=" + SystemStats::getCpuVendor()
         + "&cpum=" + SystemStats::getCpuModel()
         + "&cpun=" + juce::String (SystemStats::getNumCpus())
         + "&cpus=" + juce::String (SystemStats::getCpuSpeedInMegahertz())
         + "&mems=" + juce::String (SystemStats::getMemorySizeInMegabytes())
         + "&lang=" + SystemStats::getDisplayLanguage()
         + "&locl=" + SystemStats::getUserRegion()
         + "&sres=" + juce::String (width) + "x" + juce::String (height);
}

// A control moved at the same moment on another thread is in the inbox and
// applied after these at the next block, so an older value never stays.
void VorsanTembrolinAudioProcessor::sendAllParameters()
{
    if (synth == nullptr)
        return;

    for (int row = 0; row < NumFxParams; ++row)
    {
        const int raw = rawFromNormalised (params[row]->maxValue, params[row]->getValue());
        if ((unsigned) raw <= 127u)
            synth->setParameterSynth (row, raw);
    }
}

//==============================================================================
void VorsanTembrolinAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const std::lock_guard<std::mutex> lifecycle (lifecycleMutex);

    const float engineRate = engineRateFor (sampleRate);
    holdSamples = holdSamplesFor (sampleRate, engineRate);

    if (engineRate == engineSampleRate)
    {
        busy = false;
        return;
    }

    engineSampleRate = engineRate;

    // Blocks play silence from here until the new engine has every value.
    takeEngineFromBlocks();
    synth.reset();
    modulationValue = 0.0f;
    synth = std::make_unique<VorsanSynth> (engineRate);
    sendAllParameters();
    busy = false;
}

void VorsanTembrolinAudioProcessor::releaseResources()
{
    const std::lock_guard<std::mutex> lifecycle (lifecycleMutex);

    if (synth == nullptr)
        return;

    takeEngineFromBlocks();
    synth->Reset();
    busy = false;
}

// busy and blockInEngine are sequentially consistent: a block either sees
// busy and stays out, or is seen inside and waited for.
void VorsanTembrolinAudioProcessor::takeEngineFromBlocks()
{
    busy = true;
    while (blockInEngine.load())
        std::this_thread::yield();
}

bool VorsanTembrolinAudioProcessor::enterEngine() noexcept
{
    blockInEngine.store (true);

    if (! busy.load() && synth != nullptr)
        return true;

    blockInEngine.store (false);
    return false;
}

void VorsanTembrolinAudioProcessor::leaveEngine() noexcept
{
    blockInEngine.store (false);
}

void VorsanTembrolinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const bool haveEngine = enterEngine();

    // What other threads handed over since the last block comes first.
    if (haveEngine)
    {
        InboxTarget target { *this };
        inbox.drain (target);
    }

    for (const auto event : midi)
        handleIncomingMidi (event.data, event.numBytes, event.samplePosition, haveEngine);

    if (jackMidi != nullptr)
        jackMidi->drain ([this, haveEngine] (const juce::uint8* data, int numBytes)
                         { handleIncomingMidi (data, numBytes, 0, haveEngine); });

    midiDisplayBuffer.wakeReaderIfWaiting();
    // Positions count on from block to block and start again long before
    // they could overflow.
    displayPosition = displayPosition > (1 << 30) ? 0 : displayPosition + numSamples;
    midi.clear();

    float* const left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    float* const right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const int hold = holdSamples.load (std::memory_order_relaxed);

    // The engine renders the block's engine samples at once (the same
    // samples as one call each, for less work per sample), at the start of
    // the left channel; at device rates that are multiples of the engine
    // rate, each is then held for hold + 1 output samples, spread out from
    // the end backwards so that nothing is overwritten before it is read.
    // The pattern starts afresh with every block.
    const int step = hold > 0 ? hold + 1 : 1;
    const bool wholeBlock = haveEngine && left != nullptr;
    if (wholeBlock)
    {
        const int engineSamples = (numSamples + step - 1) / step;
        synth->Process (left, engineSamples);
        if (step > 1)
            for (int j = numSamples; --j > 0;)
                left[j] = left[j / step];
        if (right != nullptr)
            juce::FloatVectorOperations::copy (right, left, numSamples);
    }

    // Without a left channel the engine still plays on, one sample at a
    // time; without the engine, silence.
    int counter = 0;
    float current = 0.0f;

    for (int j = wholeBlock ? numSamples : 0; j < numSamples; ++j)
    {
        if (counter == 0)
            current = (haveEngine && ! busy.load (std::memory_order_relaxed)) ? synth->Process() : 0.0f;

        if (left != nullptr)  left[j] = current;
        if (right != nullptr) right[j] = current;

        if (++counter > hold)
            counter = 0;
    }

    if (haveEngine)
    {
        modulationValue.store (synth->lfoValue.load (std::memory_order_relaxed), std::memory_order_relaxed);
        leaveEngine();
    }
}

//==============================================================================
void VorsanTembrolinAudioProcessor::SetParameter (int index, int value)
{
    if (busy || (unsigned) value > 127u || (unsigned) index >= (unsigned) NumFxParams)
        return;

    inbox.postParameter (index, value);
}

juce::String VorsanTembrolinAudioProcessor::getParameterReadout (int index) const
{
    if ((unsigned) index >= (unsigned) NumFxParams)
        return {};

    char text[128] = {};
    const float value = params[index]->getValue();

    if (index == 20)
        VorsanSynth::GetParameterReadout (20, value, text);
    else
        std::snprintf (text, sizeof (text), "%d %%", rawFromNormalised (100, value));

    return juce::String (text);
}

void VorsanTembrolinAudioProcessor::ProcessMidiMessage (juce::MidiMessage message)
{
    // Only notes do anything; the rest is not worth a place in the queue.
    if (busy || message.getRawDataSize() < 3 || ! message.isNoteOnOrOff())
        return;

    const auto* data = message.getRawData();
    inbox.postNote (data[0], data[1], data[2]);
}

void VorsanTembrolinAudioProcessor::InboxTarget::applyNote (juce::uint8 status, juce::uint8 note, juce::uint8 velocity)
{
    processor.applyMidiMessage (juce::MidiMessage (status, note, velocity));
}

void VorsanTembrolinAudioProcessor::InboxTarget::applyParameter (int row, int raw)
{
    processor.synth->setParameterSynth (row, raw);
}

void VorsanTembrolinAudioProcessor::handleIncomingMidi (const juce::uint8* data, int numBytes,
                                                        int samplePosition, bool haveEngine)
{
    // Only short messages can be notes; longer ones (system exclusive) are
    // not applied, nor copied into a MidiMessage.
    if (haveEngine && numBytes <= 3)
        applyMidiMessage (juce::MidiMessage (data, numBytes, (double) samplePosition));

    midiDisplayBuffer.push (data, numBytes, displayPosition + samplePosition);
}

void VorsanTembrolinAudioProcessor::applyMidiMessage (const juce::MidiMessage& message)
{
    if (busy || synth == nullptr || message.getRawDataSize() < 3)
        return;

    const int note = message.getNoteNumber();
    const bool inRange = note >= lowestNote && note <= highestNote;

    if (message.isNoteOn())
    {
        if (inRange)
            synth->NoteOn (note, message.getVelocity());
    }
    else if (message.isNoteOff())
    {
        if (inRange)
            synth->NoteOff (note);
    }
}

float VorsanTembrolinAudioProcessor::getModulationValue() const
{
    return modulationValue.load (std::memory_order_relaxed);
}

bool VorsanTembrolinAudioProcessor::takeMidiDisplayEvents (juce::MidiBuffer& destination)
{
    return midiDisplayBuffer.take (destination);
}

//==============================================================================
const juce::String VorsanTembrolinAudioProcessor::getName() const { return "VorsanTembrolin"; }
double VorsanTembrolinAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VorsanTembrolinAudioProcessor::acceptsMidi() const { return true; }
bool VorsanTembrolinAudioProcessor::producesMidi() const { return true; }
bool VorsanTembrolinAudioProcessor::isMidiEffect() const { return false; }
bool VorsanTembrolinAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* VorsanTembrolinAudioProcessor::createEditor()
{
    return new VorsanTembrolinAudioProcessorEditor (*this);
}

// A sound is the whole state, and the instrument has no bank of programs to
// choose from. The stand-alone keeps its 128 programs of one name (its
// wrapper never lists them), but a plug-in reports none: hosts would list 128
// identical presets that do nothing (LV2), or add a 22nd, "Program",
// parameter (VST3). A DAW user saves and recalls sounds with the host's own
// presets, which store the state.
int VorsanTembrolinAudioProcessor::getNumPrograms()
{
    return wrapperType == wrapperType_Standalone || wrapperType == wrapperType_Undefined ? 128 : 0;
}
int VorsanTembrolinAudioProcessor::getCurrentProgram() { return 0; }
void VorsanTembrolinAudioProcessor::setCurrentProgram (int) {}
const juce::String VorsanTembrolinAudioProcessor::getProgramName (int) { return "VorsanTembrolin"; }
void VorsanTembrolinAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VorsanTembrolinAudioProcessor();
}
