/*
 * Helpers shared by the core tests for building a reference engine and driving a processor block
 * by block, using only the processor's and engine's public calls.
 */
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

std::unique_ptr<VorsanSynth> makeDefaultEngine (float rate)
{
    auto engine = std::make_unique<VorsanSynth> (rate);
    for (int row = 0; row < NumFxParams; ++row)
        engine->setParameterSynth (row, FxParams[row].defaultValue);
    return engine;
}

std::vector<float> renderBlock (VorsanTembrolinAudioProcessor& processor, int numSamples,
                                juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    processor.processBlock (buffer, midi);

    // Only channel 0 is returned; the loop reports just the first sample where channel 1 differs,
    // then stops.
    std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples);
    for (int j = 0; j < numSamples; ++j)
        if (buffer.getSample (1, j) != left[(size_t) j])
        {
            ADD_FAILURE() << "channels differ at sample " << j;
            break;
        }
    return left;
}

std::vector<float> renderBlock (VorsanTembrolinAudioProcessor& processor, int numSamples)
{
    juce::MidiBuffer none;
    return renderBlock (processor, numSamples, none);
}

// Runs capacity / maxPerDrain + 1 empty blocks: one more than a full inbox needs when capacity is
// a multiple of maxPerDrain, and enough to cover any remainder otherwise.
void applyHandedOver (VorsanTembrolinAudioProcessor& processor)
{
    // A block takes a bounded share of a full queue.
    for (std::uint32_t block = 0; block <= EngineInbox<>::capacity / EngineInbox<>::maxPerDrain; ++block)
        renderBlock (processor, 0);
}

std::vector<float> renderEngine (VorsanSynth& engine, int count)
{
    std::vector<float> out;
    // Reserved once; each Process() call yields one sample.
    out.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
        out.push_back (engine.Process());
    return out;
}
