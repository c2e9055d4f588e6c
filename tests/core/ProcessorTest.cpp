/*
 * Tests VorsanTembrolinAudioProcessor mostly by rendering it next to a reference VorsanSynth that
 * is given the same notes directly and comparing the samples exactly. The sample-rate policy is
 * checked first: prepareToPlay maps the host rate to an engine rate and a hold count, and the
 * held-rate tests then rebuild the expected output from engine samples repeated hold + 1 times.
 * Other tests cover which MIDI reaches the engine, the raw parameter range, the readouts and the
 * busy flag. They also cover the bounded queue of MIDI copies for the on-screen keyboard.
 * renderBlock, renderEngine, makeDefaultEngine and applyHandedOver come from CoreTestSupport.h.
 */
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // Defaults are velocity 100 on channel 1; juce numbers channels from 1, so 16 is the highest.
    juce::MidiMessage noteOn (int note, int velocity = 100, int channel = 1)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    // Checks that the processor plays exactly what `reference` plays, for
    // `count` samples in blocks of 64, while both stay in step.
    void expectSameOutput (VorsanTembrolinAudioProcessor& processor, VorsanSynth& reference, int count)
    {
        // The count is rounded up to whole blocks, so a count of 100 renders 128 samples from each
        // side. Both sides advance by the same 64 each time. On a mismatch, ASSERT_EQ returns from
        // this helper, so later blocks are not compared.
        for (int done = 0; done < count; done += 64)
        {
            const auto got = renderBlock (processor, 64);
            const auto want = renderEngine (reference, 64);
            ASSERT_EQ (got, want) << "block starting at " << done;
        }
    }

    // Audible: the engine's denormal guards leave tiny values even in silence.
    bool hasSound (const std::vector<float>& samples)
    {
        // Returns at the first sample beyond 0.001 in magnitude; an empty vector gives false.
        for (float s : samples)
            if (std::abs (s) > 1.0e-3f)
                return true;
        return false;
    }
}

TEST (Processor, AnswersTheFrameworksQuestions)
{
    VorsanTembrolinAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "VorsanTembrolin");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 128);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Asking for program 5 leaves the current program at 0.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (77), "VorsanTembrolin");
    EXPECT_FALSE (processor.busy.load());
    // Before any prepareToPlay the engine rate is already 44100.
    EXPECT_EQ (processor.engineSampleRate, 44100.0f);
    EXPECT_TRUE (processor.dataFolder.endsWith ("/Vorsan/VorsanTembrolin/"));
    // makeSystemQuery is static. Only the first key's place is fixed; the others just have to
    // appear somewhere.
    const auto query = VorsanTembrolinAudioProcessor::makeSystemQuery();
    EXPECT_TRUE (query.startsWith ("&osnm="));
    for (auto key : { "&cpuv=", "&cpum=", "&cpun=", "&cpus=", "&mems=", "&lang=", "&locl=", "&sres=" })
        EXPECT_TRUE (query.contains (key)) << key;
}

TEST (Processor, DataFolderIsInTheUsersApplicationDataFolder)
{
    // HOME is changed only around the construction and restored before the checks. The later
    // equality shows the folder was fixed when the processor was built.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", "/tmp/vorsan-home", 1);
    VorsanTembrolinAudioProcessor processor;
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                          + "/Vorsan/VorsanTembrolin/";
    setenv ("HOME", previous.toRawUTF8(), 1);
    EXPECT_EQ (processor.dataFolder, expected);
    EXPECT_TRUE (processor.dataFolder.startsWith ("/tmp/vorsan-home/")) << processor.dataFolder;
    EXPECT_FALSE (juce::File (processor.dataFolder).exists());   // not created here
}

TEST (Processor, SampleRatePolicyPicksTheEngineRateAndHold)
{
    struct Case { double rate; float engineRate; int hold; };
    // Exact multiples 1, 2, 4 and 8 of 44100 or 48000 select that engine rate with hold = multiple
    // - 1, e.g. 192000 = 4 × 48000 gives hold 3. Rates under 44100 give 44100 with hold -1. 47999
    // and 64000 are no such multiple and give 44100 with hold 0.
    const Case cases[] = {
        { 44100, 44100, 0 }, { 48000, 48000, 0 }, { 88200, 44100, 1 }, { 96000, 48000, 1 },
        { 176400, 44100, 3 }, { 192000, 48000, 3 }, { 352800, 44100, 7 }, { 384000, 48000, 7 },
        { 32000, 44100, -1 }, { 22050, 44100, -1 }, { 64000, 44100, 0 }, { 47999, 44100, 0 },
    };
    // One processor serves every case, so each prepareToPlay follows the previous case's rate
    // rather than a fresh start; busy must be false after every call.
    VorsanTembrolinAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.engineSampleRate, c.engineRate);
        EXPECT_EQ (processor.synth->sampleRate, c.engineRate);
        EXPECT_EQ (processor.holdSamples.load(), c.hold);
        EXPECT_FALSE (processor.busy.load());
    }
}

TEST (Processor, SameEngineRateKeepsTheEngineAndSendsNothing)
{
    VorsanTembrolinAudioProcessor processor;
    // A marker that a re-send of row 19 (raw 127) would overwrite.
    processor.synth->lastValue[19] = 5;
    // 44100 equals the rate set at construction, so the marker must survive.
    processor.prepareToPlay (44100, 512);
    EXPECT_EQ (processor.synth->lastValue[19], 5);
    // 88200 also maps to engine rate 44100; only the hold changes, and the marker still survives.
    processor.prepareToPlay (88200, 256);
    EXPECT_EQ (processor.synth->lastValue[19], 5);
}

TEST (Processor, RebuildForTheOtherFamilySendsAllValues)
{
    VorsanTembrolinAudioProcessor processor;
    // Normalized 100/127 is raw 100 on row 3.
    processor.params[3]->setValueNotifyingHost (100.0f / 127.0f);
    // 96000 maps to 48000, a different engine rate than the 44100 of construction. After this,
    // every row's value has reached the engine: row 3 its raw 100, all others their defaults.
    processor.prepareToPlay (96000, 512);

    EXPECT_EQ (processor.synth->sampleRate, 48000.0f);
    EXPECT_EQ (processor.holdSamples.load(), 1);
    for (int row = 0; row < NumFxParams; ++row)
        EXPECT_EQ (processor.synth->lastValue[row], row == 3 ? 100 : FxParams[row].defaultValue) << row;
}

TEST (Processor, At96kEachEngineSampleIsHeldForTwoOutputSamples)
{
    VorsanTembrolinAudioProcessor processor;
    processor.prepareToPlay (96000, 512);
    auto reference = makeDefaultEngine (48000.0f);

    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 0);
    midi.addEvent (noteOn (67), 3);
    reference->NoteOn (60, 100);
    reference->NoteOn (67, 100);

    // At hold 1 each engine sample fills two output samples, so 4096 output samples use 2048
    // engine samples.
    renderBlock (processor, 4096, midi);   // 2048 engine samples, until it sounds
    renderEngine (*reference, 2048);

    // Blocks of 5: the engine runs at 0, 2 and 4, and each block starts afresh.
    std::vector<float> engineSamples;
    for (int block = 0; block < 3; ++block)
    {
        const auto out = renderBlock (processor, 5);
        // A block of five needs three engine samples, which is (5 + 1) / 2. The fifth output's
        // engine sample is not carried into the next block.
        const auto want = renderEngine (*reference, 3);
        EXPECT_EQ (out[0], want[0]);
        EXPECT_EQ (out[1], want[0]);
        EXPECT_EQ (out[2], want[1]);
        EXPECT_EQ (out[3], want[1]);
        EXPECT_EQ (out[4], want[2]);
        engineSamples.insert (engineSamples.end(), want.begin(), want.end());
    }
    // The comparison means something only if the sound moves.
    EXPECT_NE (engineSamples.front(), engineSamples.back());
    EXPECT_TRUE (hasSound (engineSamples));
}

// At every multiple of an engine rate, blocks of any length hold each engine
// sample for the whole of its output samples, block after block, as the
// engine played one sample at a time would.
TEST (Processor, HeldRatesGiveTheEngineSamplesOfSingleCallsInBlocksOfAnyLength)
{
    // step is output samples per engine sample, the hold plus one.
    struct Case { double rate; float engineRate; int step; };
    for (const auto& c : { Case { 88200, 44100.0f, 2 }, Case { 96000, 48000.0f, 2 },
                           Case { 192000, 48000.0f, 4 }, Case { 352800, 44100.0f, 8 } })
    {
        SCOPED_TRACE (c.rate);
        VorsanTembrolinAudioProcessor processor;
        processor.prepareToPlay (c.rate, 512);
        auto reference = makeDefaultEngine (c.engineRate);

        juce::MidiBuffer midi;
        midi.addEvent (noteOn (60), 0);
        midi.addEvent (noteOn (79), 1);
        reference->NoteOn (60, 100);
        reference->NoteOn (79, 100);

        std::vector<float> got, want;
        // The lengths mix odd, even, single-sample and long blocks. Only the first block carries
        // the notes, because the buffer is cleared after it.
        for (int length : { 1, 5, 7, 33, 512, 8, 1023, 3, 4096 })
        {
            auto block = renderBlock (processor, length, midi);
            midi.clear();
            got.insert (got.end(), block.begin(), block.end());
            // The ceiling of length / step, e.g. length 7 at step 4 gives (7 + 3) / 4 = 2 engine
            // samples.
            const auto engine = renderEngine (*reference, (length + c.step - 1) / c.step);
            for (int j = 0; j < length; ++j)
                want.push_back (engine[(size_t) (j / c.step)]);
        }
        EXPECT_EQ (got, want);
        EXPECT_TRUE (hasSound (got));
    }
}

TEST (Processor, RatesBelowTheEngineRateRenderEverySample)
{
    // 22050 and 32000 have hold -1 and 64000 has hold 0. All three must give one 44100 engine
    // sample per output sample.
    for (double rate : { 22050.0, 32000.0, 64000.0 })
    {
        SCOPED_TRACE (rate);
        VorsanTembrolinAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        auto reference = makeDefaultEngine (44100.0f);

        juce::MidiBuffer midi;
        midi.addEvent (noteOn (72), 10);
        reference->NoteOn (72, 100);
        const auto first = renderBlock (processor, 2500, midi);
        EXPECT_EQ (first, renderEngine (*reference, 2500));
        EXPECT_TRUE (hasSound (first));
    }
}

TEST (Processor, OnlyNotes48To96Play)
{
    struct Case { int note; bool plays; };
    // The playable range is 48..96 inclusive. Notes outside it leave the output identical to an
    // engine that got no note at all.
    for (const auto& c : { Case { 47, false }, Case { 97, false }, Case { 0, false }, Case { 127, false },
                           Case { 48, true }, Case { 96, true } })
    {
        SCOPED_TRACE (c.note);
        VorsanTembrolinAudioProcessor processor;
        auto reference = makeDefaultEngine (44100.0f);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (c.note), 0);
        if (c.plays)
            reference->NoteOn (c.note, 100);

        const auto out = renderBlock (processor, 2048, midi);
        EXPECT_EQ (out, renderEngine (*reference, 2048));
        EXPECT_EQ (hasSound (out), c.plays);
    }
}

TEST (Processor, NoteOffsAndVelocityZeroNoteOnsReleaseTheKey)
{
    // A note-off with velocity 64 and a note-on with velocity 0 must each end the note the same
    // way.
    for (const auto& release : { juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64), noteOn (60, 0) })
    {
        SCOPED_TRACE (release.getDescription());
        VorsanTembrolinAudioProcessor processor;
        auto reference = makeDefaultEngine (44100.0f);

        juce::MidiBuffer midi;
        midi.addEvent (noteOn (60, 90, 16), 0);   // any channel plays
        reference->NoteOn (60, 90);
        renderBlock (processor, 1024, midi);
        renderEngine (*reference, 1024);

        midi.clear();
        midi.addEvent (release, 100);
        reference->NoteOff (60);
        const auto out = renderBlock (processor, 1024, midi);
        EXPECT_EQ (out, renderEngine (*reference, 1024));
    }
}

TEST (Processor, ControllersProgramChangesAndOtherMessagesAreIgnored)
{
    VorsanTembrolinAudioProcessor processor;
    auto reference = makeDefaultEngine (44100.0f);

    juce::MidiBuffer midi;
    midi.addEvent (noteOn (64), 0);
    reference->NoteOn (64, 100);
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    // Controller 7 at 0 and controller 1 at 127 are among these; the test checks neither change
    // what the engine plays.
    for (const auto& message : { juce::MidiMessage::controllerEvent (1, 7, 0),
                                 juce::MidiMessage::controllerEvent (1, 1, 127),
                                 juce::MidiMessage::allNotesOff (1),
                                 juce::MidiMessage::programChange (1, 12),
                                 juce::MidiMessage::pitchWheel (1, 0),
                                 juce::MidiMessage::aftertouchChange (1, 64, 100),
                                 juce::MidiMessage::channelPressureChange (1, 90),
                                 juce::MidiMessage::midiClock(),
                                 juce::MidiMessage (sysex, (int) sizeof (sysex)) })
        midi.addEvent (message, 5);

    const auto out = renderBlock (processor, 2048, midi);
    EXPECT_TRUE (midi.isEmpty());   // nothing is passed on
    EXPECT_EQ (out, renderEngine (*reference, 2048));
    EXPECT_TRUE (hasSound (out));
    // Row 19 keeps its default raw 127 (normalized 1.0), so the volume controller at 0 did not
    // reach it.
    EXPECT_EQ (processor.params[19]->getValue(), 1.0f);
    EXPECT_EQ (processor.synth->lastValue[19], 127);

    // From the message thread too.
    processor.ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 0));
    processor.ProcessMidiMessage (juce::MidiMessage::programChange (1, 3));
    EXPECT_EQ (renderBlock (processor, 512), renderEngine (*reference, 512));
}

TEST (Processor, OnScreenKeysPlayThroughProcessMidiMessage)
{
    VorsanTembrolinAudioProcessor processor;
    auto reference = makeDefaultEngine (44100.0f);

    // Raw bytes 0x90, 62, 127 form a channel-1 note-on; 0x80 below is the matching note-off.
    processor.ProcessMidiMessage (juce::MidiMessage (0x90, 62, 127));
    reference->NoteOn (62, 127);
    expectSameOutput (processor, *reference, 4096);

    processor.ProcessMidiMessage (juce::MidiMessage (0x80, 62, 127));
    reference->NoteOff (62);
    expectSameOutput (processor, *reference, 4096);
}

TEST (Processor, SetParameterChecksTheRawRange)
{
    VorsanTembrolinAudioProcessor processor;
    // Each call also runs applyHandedOver, so the value has reached the engine's lastValue before
    // it is read.
    const auto set = [&] (int row, int raw) { processor.SetParameter (row, raw); applyHandedOver (processor); };
    set (19, 100);
    EXPECT_EQ (processor.synth->lastValue[19], 100);
    // 128 and -1 lie outside 0..127 and are dropped, leaving the earlier 100 in place.
    set (19, 128);
    EXPECT_EQ (processor.synth->lastValue[19], 100);
    set (19, -1);
    EXPECT_EQ (processor.synth->lastValue[19], 100);
    set (19, 127);
    EXPECT_EQ (processor.synth->lastValue[19], 127);
    set (19, 0);
    EXPECT_EQ (processor.synth->lastValue[19], 0);
    // A switch passes any raw value 0..127 on; the engine treats it as on.
    set (4, 5);
    EXPECT_EQ (processor.synth->lastValue[4], 5);
    // Rows that do not exist are dropped rather than written past the engine's table.
    set (21, 5);
    set (-1, 5);
    for (int row = 0; row < NumFxParams; ++row)
        EXPECT_NE (processor.synth->lastValue[row], -1);
}

TEST (Processor, ReadoutsShowPercentOrHertz)
{
    struct Case { int row; float value; const char* text; };
    // Row 20 reads in hertz from 392 at normalized 0 through 440 at raw 64 to 494 at 1. Every
    // other row shown reads as a percentage, truncated, so 64/127 gives 50 and 0.999 gives 99.
    const Case cases[] = {
        { 5, 64.0f / 127.0f, "50 %" },
        { 4, 1.0f, "100 %" },
        { 4, 0.0f, "0 %" },
        { 15, 1.0f, "100 %" },          // the rate shows a percentage, not hertz
        { 19, 127.0f / 127.0f, "100 %" },
        { 0, 0.999f, "99 %" },          // truncated
        { 20, 64.0f / 127.0f, "440 Hz" },
        { 20, 0.0f, "392 Hz" },
        { 20, 1.0f, "494 Hz" },
    };
    VorsanTembrolinAudioProcessor processor;
    // The defaults of rows 5 and 20 read as at raw 64 in the table below.
    EXPECT_EQ (processor.getParameterReadout (5), "50 %");
    EXPECT_EQ (processor.getParameterReadout (20), "440 Hz");
    for (const auto& c : cases)
    {
        processor.params[c.row]->setValueNotifyingHost (c.value);
        EXPECT_EQ (processor.getParameterReadout (c.row), c.text) << c.row << " " << c.value;
    }
    // Row 21 is past the table and reads as empty text.
    EXPECT_EQ (processor.getParameterReadout (21), "");
}

TEST (Processor, WhileBusyOutputIsSilentAndInputIsDroppedButShown)
{
    VorsanTembrolinAudioProcessor processor;
    auto reference = makeDefaultEngine (44100.0f);
    processor.busy = true;

    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 7);
    juce::AudioBuffer<float> buffer (2, 256);
    // The buffer is filled with 0.5 first, so a magnitude of 0 shows the processor wrote silence
    // rather than leaving the buffer alone.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    // None of these three reaches the engine while busy: row 19 stays at 127 and row 5 at its
    // default 64, though the parameter itself now holds 0.
    processor.SetParameter (19, 20);
    processor.params[5]->setValueNotifyingHost (0.0f);   // reaches the parameter only
    processor.ProcessMidiMessage (noteOn (64));
    EXPECT_EQ (processor.synth->lastValue[19], 127);
    EXPECT_EQ (processor.synth->lastValue[5], 64);
    EXPECT_EQ (processor.params[5]->getValue(), 0.0f);

    juce::MidiBuffer shown;
    processor.takeMidiDisplayEvents (shown);
    // Only the block's note-on at position 7 is copied; the note-on from ProcessMidiMessage is not
    // among the copies.
    ASSERT_EQ (shown.getNumEvents(), 1);
    for (const auto event : shown)
    {
        EXPECT_EQ (event.samplePosition, 7);
        EXPECT_TRUE (event.getMessage().isNoteOn());
        EXPECT_EQ (event.getMessage().getNoteNumber(), 60);
    }

    // Nothing reached the engine: once free it still plays like a fresh one.
    processor.busy = false;
    // The reference keeps row 5 at raw 64, the engine's value, not the parameter's 0. The change
    // made while busy must not show up in the output once busy clears.
    reference->setParameterSynth (5, 64);
    expectSameOutput (processor, *reference, 1024);
}

TEST (Processor, MidiDisplayEventsAreHandedOverOnce)
{
    VorsanTembrolinAudioProcessor processor;
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (50), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 50), 9);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 3), 20);   // copied too, though ignored
    renderBlock (processor, 64, midi);

    juce::MidiBuffer shown;
    processor.takeMidiDisplayEvents (shown);
    // Every incoming event is copied, the ignored controller included. Taking empties the queue,
    // so the second take finds nothing.
    EXPECT_EQ (shown.getNumEvents(), 3);
    processor.takeMidiDisplayEvents (shown);
    EXPECT_EQ (shown.getNumEvents(), 0);
}

TEST (Processor, MidiDisplayCopiesKeepTheirOrderAcrossBlocks)
{
    // A key released early in the next block was pressed late in this one:
    // the keyboard must see the press first, or it would draw the key held.
    VorsanTembrolinAudioProcessor processor;
    juce::MidiBuffer first, second;
    first.addEvent (noteOn (60), 100);
    second.addEvent (juce::MidiMessage::noteOff (1, 60), 5);
    second.addEvent (noteOn (62), 6);
    renderBlock (processor, 128, first);
    renderBlock (processor, 128, second);

    juce::MidiBuffer shown;
    processor.takeMidiDisplayEvents (shown);
    std::vector<std::pair<int, int>> seen;   // (note, position)
    for (const auto event : shown)
        seen.emplace_back (event.getMessage().getNoteNumber() * (event.getMessage().isNoteOn() ? 1 : -1),
                           event.samplePosition);
    // 133 is 5 + 128: copy positions run on from the first block's start, so second-block events
    // move by its 128 samples.
    const std::vector<std::pair<int, int>> expected { { 60, 100 }, { -60, 133 }, { 62, 134 } };
    EXPECT_EQ (seen, expected);
}

TEST (Processor, MidiDisplayCopiesStayBoundedAndSayWhenSomeWereDropped)
{
    // A plug-in whose editor stays closed: nothing takes the copies.
    VorsanTembrolinAudioProcessor processor;
    // Two copies a block over 3000 blocks make 6000, far past the queue's capacity.
    const int blocks = 3000;
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (48 + block % 49), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block % 49), 10);
        renderBlock (processor, 32, midi);
        // The queue never grows past capacity, however long nobody takes from it.
        ASSERT_LE (processor.midiDisplayBuffer.getNumQueued(), MidiDisplayQueue::capacity);
    }

    // The first copies, in order, then word that the rest were dropped (the
    // keyboard then lets go of the keys it shows from MIDI).
    juce::MidiBuffer shown;
    // The take returns true because copies were dropped.
    EXPECT_TRUE (processor.takeMidiDisplayEvents (shown));
    EXPECT_EQ (shown.getNumEvents(), MidiDisplayQueue::capacity);
    int index = 0, previousPosition = -1;
    for (const auto event : shown)
    {
        const auto message = event.getMessage();
        // Positions rise strictly, since each block adds 32 and its two events sit at 0 and 10.
        EXPECT_GT (event.samplePosition, previousPosition);
        previousPosition = event.samplePosition;
        // Two copies per block, so copy index / 2 is the block. Index 98 is block 49, so note 48 +
        // 49 % 49 = 48 again.
        EXPECT_EQ (message.getNoteNumber(), 48 + (index / 2) % 49);
        EXPECT_EQ (message.isNoteOn(), index % 2 == 0);
        ++index;
    }

    // The dropped report is cleared by the take that gave it. A later take, even one that finds a
    // new copy, returns false.
    EXPECT_FALSE (processor.takeMidiDisplayEvents (shown));
    EXPECT_TRUE (shown.isEmpty());
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (70), 3);
    renderBlock (processor, 32, midi);
    EXPECT_FALSE (processor.takeMidiDisplayEvents (shown));
    EXPECT_EQ (shown.getNumEvents(), 1);
}

TEST (Processor, PluginsReportNoProgramsWhileTheStandaloneKeepsItsBank)
{
    // Hosts list a plug-in's programs as presets (LV2) or add a parameter to
    // choose them (VST3); the instrument's programs do nothing.
    const struct { juce::AudioProcessor::WrapperType type; int programs; } cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, 128 },
        { juce::AudioProcessor::wrapperType_Standalone, 128 },
        { juce::AudioProcessor::wrapperType_LV2, 0 },
        { juce::AudioProcessor::wrapperType_VST3, 0 },
    };
    for (const auto& c : cases)
    {
        // The wrapper type applies to the next processor built; it is reset at once so later
        // processors are built as undefined.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        VorsanTembrolinAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_EQ (processor.wrapperType, c.type);
        EXPECT_EQ (processor.getNumPrograms(), c.programs) << processor.getWrapperTypeDescription (c.type);
        // The parameter count is the same for every wrapper type.
        EXPECT_EQ (processor.getParameters().size(), NumFxParams);
    }
}

TEST (Processor, ReleaseResourcesResetsButKeepsSettingsAndNotes)
{
    VorsanTembrolinAudioProcessor processor;
    auto reference = makeDefaultEngine (44100.0f);
    processor.ProcessMidiMessage (noteOn (60));
    reference->NoteOn (60, 100);
    expectSameOutput (processor, *reference, 512);

    // releaseResources must leave the processor matching a reference after Reset(). Busy stays
    // false and row 19 keeps raw 127.
    processor.releaseResources();
    reference->Reset();
    EXPECT_FALSE (processor.busy.load());
    EXPECT_EQ (processor.synth->lastValue[19], 127);
    expectSameOutput (processor, *reference, 2048);
}

TEST (Processor, ModulationValueFollowsTheEngineAfterEachBlock)
{
    VorsanTembrolinAudioProcessor processor;
    // The value is 0 before any block has run.
    EXPECT_EQ (processor.getModulationValue(), 0.0f);
    float lowest = 0.0f, highest = 0.0f;
    // 100 blocks of 512 at 44100 are 51200 samples, about 1.16 s. A 4.82 Hz cycle lasts about 0.21
    // s, so both extremes must be crossed.
    for (int block = 0; block < 100; ++block)   // over a second: more than one 4.82 Hz cycle
    {
        renderBlock (processor, 512);
        EXPECT_EQ (processor.getModulationValue(), processor.synth->lfoValue.load());
        lowest = std::min (lowest, processor.getModulationValue());
        highest = std::max (highest, processor.getModulationValue());
    }
    EXPECT_LT (lowest, -0.5f);
    EXPECT_GT (highest, 0.5f);
}

TEST (Processor, MonoAndWideBuffersAreFilledSafely)
{
    VorsanTembrolinAudioProcessor processor;
    processor.ProcessMidiMessage (noteOn (60));
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> mono (1, 128);
    // One channel is accepted without any check on its contents.
    processor.processBlock (mono, midi);

    juce::AudioBuffer<float> wide (4, 128);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (wide.getWritePointer (ch), 0.5f, 128);
    processor.processBlock (wide, midi);
    // Channels past the second are cleared from 0.5 to zero.
    EXPECT_EQ (wide.getMagnitude (2, 0, 128), 0.0f);
    EXPECT_EQ (wide.getMagnitude (3, 0, 128), 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block is accepted.
    processor.processBlock (empty, midi);
}
