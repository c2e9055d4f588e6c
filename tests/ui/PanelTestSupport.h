#pragma once

// A processor with its front panel, and the ways a test plays on them: MIDI
// blocks as the audio thread would render them, parameter snapshots, and
// counters of what reaches the processor.

#include "core/PluginProcessor.h"
#include "engine/VorsanSynth.h"
#include "ui/MainSection.h"
#include "UiTestHelpers.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace uitest
{
    // Renders one block with these MIDI events, as the audio thread does; the
    // processor applies them and keeps copies for the panel.
    inline void renderBlock (VorsanTembrolinAudioProcessor& processor, std::initializer_list<juce::MidiMessage> events,
                             int samples = 64)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::MidiBuffer midi;
        for (const auto& event : events)
            midi.addEvent (event, 0);
        processor.processBlock (buffer, midi);
    }

    inline std::array<float, NumFxParams> parameterValues (const VorsanTembrolinAudioProcessor& processor)
    {
        std::array<float, NumFxParams> values {};
        for (int row = 0; row < NumFxParams; ++row)
            values[(size_t) row] = processor.params[row]->getValue();
        return values;
    }

    // Counts every parameter change that reaches the host side of the
    // processor, i.e. every setValueNotifyingHost.
    struct ParameterChangeCounter : juce::AudioProcessorListener
    {
        explicit ParameterChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~ParameterChangeCounter() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        juce::Array<int> changed;
    };

    // Records, in order, what the host side of the processor hears of its
    // parameters: "begin 19", "19" for a value, "end 19".
    struct HostEventRecorder : juce::AudioProcessorListener
    {
        explicit HostEventRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostEventRecorder() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("", index); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin ", index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end ", index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void add (const char* what, int index) { events.push_back (what + std::to_string (index)); }

        // Exactly one gesture on the row: its begin, at least `values`
        // values of that row, its end, and nothing else.
        testing::AssertionResult isOneGesture (int row, size_t values = 1) const
        {
            const auto id = std::to_string (row);
            bool shaped = events.size() >= values + 2 && events.front() == "begin " + id && events.back() == "end " + id;
            for (size_t i = 1; shaped && i + 1 < events.size(); ++i)
                shaped = events[i] == id;

            if (shaped)
                return testing::AssertionSuccess();
            std::string all;
            for (const auto& event : events)
                all += "[" + event + "] ";
            return testing::AssertionFailure() << "events " << all;
        }

        juce::AudioProcessor& processor;
        std::vector<std::string> events;
    };

    // Records the areas of a component (and its children) that ask to be
    // repainted, which the framework reports to a component's cached image.
    // Only a visible component reports them.
    struct RepaintSpy : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { areas.add ({ 0, 0, 1 << 20, 1 << 20 }); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        void releaseResources() override {}

        int countWithin (juce::Rectangle<int> bounds) const
        {
            int count = 0;
            for (auto& area : areas)
                count += bounds.contains (area) ? 1 : 0;
            return count;
        }

        juce::Array<juce::Rectangle<int>> areas;
    };

    // Keys the engine holds down: what the processor really received.
    inline int heldKeys (const VorsanTembrolinAudioProcessor& processor)
    {
        return processor.synth->osc.heldCount;
    }
}

#include "info/NewsFeedClient.h"
#include "../info/InfoTestHelpers.h"

namespace uitest
{
    // A data folder of the test's own for the processor, so that a window's
    // news client keeps its record here rather than in the user's folder.
    // Unless asked for a first start, it holds a record saying that the
    // licence has been shown, so a window opens on the panel as on any later
    // start.
    struct ScratchDataFolder : infotest::TemporaryFolder
    {
        explicit ScratchDataFolder (VorsanTembrolinAudioProcessor& processor, bool firstStart = false)
        {
            processor.dataFolder = path();

            if (! firstStart)
                infotest::writeRecord (record(), { 0, 1, 1 });
        }

        juce::File record() const { return folder.getChildFile (NewsFeedClient::recordFileName); }
    };
}
