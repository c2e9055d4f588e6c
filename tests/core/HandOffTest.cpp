// The hand-offs between the threads: notes and parameter values on their way
// to the audio thread (EngineInbox), and the copies of incoming MIDI on their
// way to the message thread (MidiDisplayQueue).

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    // A writer stopped at one chosen step of every hand-off, for a long
    // while: ten blocks' time. It counts the blocks rendered meanwhile.
    constexpr auto pauseLength = std::chrono::milliseconds (60);
    std::atomic<int> stepToPauseAt { -1 };
    std::atomic<int> pausesTaken { 0 };
    std::atomic<long> blocksRendered { 0 };
    std::atomic<long> fewestBlocksInAPause { 0 };

    struct SleepingPause
    {
        static void at (HandOffStep step)
        {
            if ((int) step != stepToPauseAt.load())
                return;

            ++pausesTaken;
            const long before = blocksRendered.load();
            std::this_thread::sleep_for (pauseLength);
            const long during = blocksRendered.load() - before;
            long fewest = fewestBlocksInAPause.load();
            while (during < fewest && ! fewestBlocksInAPause.compare_exchange_weak (fewest, during)) {}
        }
    };

    // What the audio thread does with what it takes: plays it on a real
    // engine, and records it (in room reserved beforehand).
    struct RecordingEngine
    {
        RecordingEngine() { seen.reserve (4096); }

        void applyNote (juce::uint8 status, juce::uint8 note, juce::uint8 velocity)
        {
            if ((status & 0xf0) == 0x90 && velocity > 0)
                engine.NoteOn (note, velocity);
            else
                engine.NoteOff (note);
            seen.push_back ({ (status & 0xf0) == 0x90 && velocity > 0 ? note : -note, 0 });
        }

        void applyParameter (int row, int raw)
        {
            engine.setParameterSynth (row, raw);
            seen.push_back ({ 1000 + row, raw });
        }

        VorsanSynth engine { 44100.0f };
        std::vector<std::pair<int, int>> seen;
    };
}

// The message thread (or a host's thread) stopped anywhere inside handing a
// note or a value over, as a preempted thread would be: the audio thread
// takes what is ready, renders, and is never held up by it.
TEST (HandOff, TheAudioThreadRendersEveryBlockInTimeWhileAWriterIsStoppedInsideItsHandOff)
{
    constexpr int blockSize = 256;
    const auto blockPeriod = std::chrono::microseconds (blockSize * 1000000 / 44100);

    for (const auto step : { HandOffStep::start, HandOffStep::slotClaimed, HandOffStep::slotWritten, HandOffStep::valueStored })
    {
        SCOPED_TRACE ((int) step);
        auto inbox = std::make_unique<EngineInbox<SleepingPause>>();
        auto target = std::make_unique<RecordingEngine>();
        for (int row = 0; row < NumFxParams; ++row)
            target->engine.setParameterSynth (row, FxParams[row].defaultValue);
        target->seen.clear();
        stepToPauseAt = (int) step;
        pausesTaken = 0;
        blocksRendered = 0;
        fewestBlocksInAPause = std::numeric_limits<long>::max();

        constexpr int keys = 6;
        std::atomic<bool> writing { true };
        std::thread writer ([&]
        {
            for (int i = 0; i < keys; ++i)
            {
                inbox->postNote (0x90, (juce::uint8) (60 + i), 100);
                inbox->postParameter (19, 100 + i);
                inbox->postNote (0x80, (juce::uint8) (60 + i), 0);
            }
            writing = false;
        });

        // The audio thread: one block every block period, as a device calls.
        std::vector<float> out (blockSize);
        Clock::duration longestBlock {};
        long blocks = 0, blocksWhileWriting = 0;
        const auto started = Clock::now();
        auto deadline = started;
        while (writing.load() || blocks < 4)
        {
            const bool wasWriting = writing.load();
            const auto blockStart = Clock::now();
            inbox->drain (*target);
            target->engine.Process (out.data(), blockSize);
            longestBlock = std::max (longestBlock, Clock::now() - blockStart);
            ++blocks;
            ++blocksRendered;
            blocksWhileWriting += wasWriting ? 1 : 0;
            deadline += blockPeriod;
            std::this_thread::sleep_until (deadline);
        }
        writer.join();
        inbox->drain (*target);
        const auto elapsed = Clock::now() - started;

        // Blocks went on being rendered through every single pause (a reader
        // that waited for the writer would render none in one), close to one
        // a period. (A block takes well under a millisecond; a sanitizer and
        // a busy machine may stretch it.)
        EXPECT_EQ (pausesTaken.load(), step == HandOffStep::valueStored ? keys : 3 * keys);
        EXPECT_GE (fewestBlocksInAPause.load(), 3);
        EXPECT_GE (blocks, (long) (0.5 * (double) (elapsed / blockPeriod)));
        EXPECT_GT (blocksWhileWriting, 3L * pausesTaken.load());
        std::printf ("[ hand-off ] step %d: %ld blocks, at least %ld during each pause, longest %.2f ms\n",
                     (int) step, blocks, fewestBlocksInAPause.load(),
                     std::chrono::duration<double, std::milli> (longestBlock).count());

        // Everything arrived, notes in their order, each value where it was
        // handed over or later (a value is applied as it is when taken), the
        // last one last.
        std::vector<int> notes;
        int lastValue = -1;
        for (const auto& [what, value] : target->seen)
        {
            if (what >= 1000)
            {
                EXPECT_EQ (what, 1000 + 19);
                EXPECT_GE (value, lastValue);
                lastValue = value;
            }
            else
            {
                notes.push_back (what);
            }
        }
        std::vector<int> expectedNotes;
        for (int i = 0; i < keys; ++i)
        {
            expectedNotes.push_back (60 + i);
            expectedNotes.push_back (-(60 + i));
        }
        EXPECT_EQ (notes, expectedNotes);
        EXPECT_EQ (lastValue, 100 + keys - 1);
        EXPECT_EQ (target->engine.lastValue[19], 100 + keys - 1);
        EXPECT_EQ (target->engine.osc.heldCount, 0);
    }
    stepToPauseAt = -1;
}

// No block runs for a long while (no device, a restored state before
// playing): the queue fills, and still no value is lost and no key stays.
TEST (HandOff, AFullInboxLosesNoValueAndNoRelease)
{
    auto inbox = std::make_unique<EngineInbox<>>();
    auto target = std::make_unique<RecordingEngine>();

    for (std::uint32_t i = 0; i < EngineInbox<>::capacity; ++i)
        inbox->postParameter (5, (int) (i % 100));
    EXPECT_FALSE (inbox->postNote (0x90, 60, 100));   // no room: dropped
    inbox->postParameter (19, 42);
    inbox->postParameter (5, 7);
    EXPECT_FALSE (inbox->postNote (0x80, 72, 0));      // kept apart
    EXPECT_FALSE (inbox->postNote (0x90, 73, 0));      // a release too

    // A block takes a bounded share of a flood; the rest follows, in order.
    inbox->drain (*target);
    EXPECT_EQ (target->seen.size(), (size_t) EngineInbox<>::maxPerDrain);
    for (std::uint32_t block = 0; block < EngineInbox<>::capacity / EngineInbox<>::maxPerDrain; ++block)
        inbox->drain (*target);
    EXPECT_EQ (target->engine.lastValue[19], 42);
    EXPECT_EQ (target->engine.lastValue[5], 7);
    ASSERT_GE (target->seen.size(), 2u);
    const std::vector<std::pair<int, int>> lastTwo (target->seen.end() - 2, target->seen.end());
    EXPECT_EQ (lastTwo, (std::vector<std::pair<int, int>> { { -72, 0 }, { -73, 0 } }));
    for (const auto& [what, value] : target->seen)
        EXPECT_NE (what, 60);

    // Room again: everything goes through the queue, in order.
    target->seen.clear();
    EXPECT_TRUE (inbox->postNote (0x90, 60, 100));
    inbox->postParameter (3, 9);
    EXPECT_TRUE (inbox->postNote (0x80, 60, 0));
    inbox->drain (*target);
    EXPECT_EQ (target->seen, (std::vector<std::pair<int, int>> { { 60, 0 }, { 1003, 9 }, { -60, 0 } }));
}

TEST (HandOff, MidiCopiesWakeTheReaderOncePerRequest)
{
    MidiDisplayQueue queue;
    const int handle = queue.getWakeHandle();
    ASSERT_GE (handle, 0);
    const auto readable = [handle]
    {
        pollfd descriptor { handle, POLLIN, 0 };
        return ::poll (&descriptor, 1, 0) == 1 && (descriptor.revents & POLLIN) != 0;
    };
    const juce::uint8 note[] = { 0x90, 60, 100 };

    // Nobody asked: no signal.
    queue.push (note, 3, 0);
    queue.wakeReaderIfWaiting();
    EXPECT_FALSE (readable());

    // Asking while something waits signals at once.
    queue.askForWakeUp();
    EXPECT_TRUE (readable());
    queue.acknowledgeWakeUp();
    EXPECT_FALSE (readable());

    juce::MidiBuffer taken;
    EXPECT_FALSE (queue.take (taken));
    EXPECT_EQ (taken.getNumEvents(), 1);

    // Asked with nothing there: the next block that queues something
    // signals, and later ones do not until the reader asks again.
    queue.askForWakeUp();
    EXPECT_FALSE (readable());
    queue.wakeReaderIfWaiting();
    EXPECT_FALSE (readable());
    queue.push (note, 3, 10);
    queue.wakeReaderIfWaiting();
    EXPECT_TRUE (readable());
    queue.acknowledgeWakeUp();
    queue.push (note, 3, 20);
    queue.wakeReaderIfWaiting();
    EXPECT_FALSE (readable());
    queue.take (taken);
    EXPECT_EQ (taken.getNumEvents(), 2);
}

// Values handed over while no block runs are what the state saves at once,
// and what the engine plays from the first block on.
TEST (HandOff, ValuesSetWithoutAudioAreSavedAndReachTheEngineWithTheFirstBlock)
{
    VorsanTembrolinAudioProcessor source;
    source.params[4]->setValueNotifyingHost (1.0f);
    source.params[19]->setValueNotifyingHost (normalisedFromRaw (90, 127));
    juce::MemoryBlock state;
    source.getStateInformation (state);

    VorsanTembrolinAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.params[7]->setValueNotifyingHost (normalisedFromRaw (20, 127));
    for (int i = 0; i < 3000; ++i)   // far more than the queue holds
        processor.params[8]->setValueNotifyingHost (normalisedFromRaw (i % 128, 127));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    VorsanTembrolinAudioProcessor check;
    check.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (check.params[4]->getValue(), 1.0f);
    EXPECT_EQ (rawFromNormalised (127, check.params[19]->getValue()), 90);
    EXPECT_EQ (rawFromNormalised (127, check.params[8]->getValue()), 2999 % 128);

    processor.prepareToPlay (44100.0, 512);
    renderBlock (processor, 64);
    for (int row = 0; row < NumFxParams; ++row)
        EXPECT_EQ (processor.synth->lastValue[row],
                   rawFromNormalised (FxParams[row].maxValue, processor.params[row]->getValue())) << row;
}
