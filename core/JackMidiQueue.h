#pragma once

#include <juce_core/juce_core.h>

#include "core/HeldNotes.h"

#include <array>
#include <cstdint>

// What the stand-alone application's JACK MIDI input hands the instrument:
// the short messages (notes and the like; system exclusive is skipped), in
// their order, through a queue without locks. When it is full, further
// messages are dropped.
//
// One writer at a time: JACK's process thread, or the thread that closes
// the input once JACK's thread no longer runs. One reader: the block that
// drains it before rendering. The writer keeps track of the notes it
// queued, so that the notes held on an input that goes away can be
// released: a note-off queued for each, as if the keys had come up.
class JackMidiQueue
{
public:
    static constexpr int capacity = 512;

    // The stand-alone application's queue: its JACK device writes into it,
    // and its processor (whichever is current) reads it.
    static JackMidiQueue& ofStandalone()
    {
        static JackMidiQueue queue;
        return queue;
    }

    // Reader: hands every queued message to `handle (const uint8_t*, int)`.
    template <typename Handler>
    void drain (Handler&& handle)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            handle (slots[(size_t) (scope.startIndex1 + i)].bytes, (int) slots[(size_t) (scope.startIndex1 + i)].size);
        for (int i = 0; i < scope.blockSize2; ++i)
            handle (slots[(size_t) (scope.startIndex2 + i)].bytes, (int) slots[(size_t) (scope.startIndex2 + i)].size);
    }

    // Writer: queues one message, or drops it when it is not a short
    // message or the queue is full.
    void push (const std::uint8_t* bytes, int size)
    {
        if (enqueue (bytes, size))
            held.update (bytes, size);
    }

    // Writer: a note-off for every note queued and not yet released.
    void releaseHeldNotes()
    {
        held.releaseAll ([this] (int channel, int note)
        {
            const std::uint8_t noteOff[3] = { (std::uint8_t) (0x80 | channel), (std::uint8_t) note, 64 };
            enqueue (noteOff, 3);
        });
    }

private:
    struct ShortMessage
    {
        std::uint8_t bytes[3];
        std::uint8_t size;
    };

    bool enqueue (const std::uint8_t* bytes, int size)
    {
        if (size <= 0 || size > 3 || bytes[0] == 0xf0)
            return false;

        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;   // full

        auto& slot = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        for (int i = 0; i < size; ++i)
            slot.bytes[i] = bytes[i];
        slot.size = (std::uint8_t) size;
        return true;
    }

    juce::AbstractFifo fifo { capacity };
    std::array<ShortMessage, (size_t) capacity> slots {};
    HeldNotes held;   // the writer's
};
