#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// The copies of incoming MIDI that the on-screen keyboard mirrors, on their
// way from the audio thread to the message thread: a single-writer,
// single-reader queue without locks, and a wake-up for the reader.
//
// The reader is not polled. It asks to be woken (askForWakeUp), and the
// audio thread, at the end of a block that queued something, signals an
// event file descriptor (getWakeHandle, for the message loop to watch) once;
// then nothing more until the reader asks again. So the reader chooses how
// often it is woken while MIDI keeps coming.
//
// When the queue is full (nobody takes the copies: a plug-in with its
// editor closed), further copies are dropped and the next take says so: the
// keyboard then lets go of the keys it shows from MIDI, so none stays drawn
// held after its release was lost.
class MidiDisplayQueue
{
public:
    static constexpr int capacity = 2048;

    MidiDisplayQueue();
    ~MidiDisplayQueue();

    // Audio thread: queues a copy of a short message (up to 3 bytes; longer
    // ones, system exclusive, are of no use to the keyboard) at `position`,
    // a sample position that counts on from block to block.
    void push (const juce::uint8* data, int numBytes, int position) noexcept;
    // Audio thread, at the end of a block: wakes the reader if it asked to
    // be woken and something waits for it.
    void wakeReaderIfWaiting() noexcept;

    // Reader: moves every queued copy into `destination` (cleared first), in
    // order. Returns true when copies were dropped since the last take.
    // Positions never go backwards within one take.
    bool take (juce::MidiBuffer& destination);
    // Reader: drops whatever is queued.
    void discard();
    // Reader: asks for a signal on the wake handle when something is queued
    // (at once if something already is).
    void askForWakeUp() noexcept;
    // Reader, woken: clears the signal, so the handle is no longer readable.
    void acknowledgeWakeUp() noexcept;
    // Readable after a wake-up until acknowledged; -1 if the system gave no
    // event descriptor (then only a poll of take finds the copies).
    int getWakeHandle() const noexcept { return wakeHandle; }
    int getNumQueued() const noexcept { return fifo.getNumReady(); }

private:
    struct Copy
    {
        juce::uint8 bytes[3];
        juce::uint8 size;
        int position;
    };

    void signalReader() noexcept;

    juce::AbstractFifo fifo { capacity + 1 };   // holds capacity copies
    std::array<Copy, (size_t) capacity + 1> copies {};
    std::atomic<bool> overflowed { false };
    std::atomic<bool> readerWaiting { false };
    int wakeHandle = -1;

    JUCE_DECLARE_NON_COPYABLE (MidiDisplayQueue)
};
