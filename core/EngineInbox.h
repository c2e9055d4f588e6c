#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/FxParams.h"

// The places inside a hand-off where a thread may be stopped (preempted, or
// paused on purpose by a test's Pause policy): the audio thread must go on
// rendering whichever it is.
enum class HandOffStep
{
    start,         // nothing done yet
    slotClaimed,   // a place in the queue is ours, nothing written to it
    slotWritten,   // written, not yet visible to the reader
    valueStored    // a parameter's latest value stored, not yet queued
};

// The pause policy the program uses: none.
struct NoHandOffPause
{
    static void at (HandOffStep) noexcept {}
};

// What other threads hand to the audio thread: notes played on screen and
// parameter values, from the message thread or from a host on any thread.
// The audio thread takes them at the start of each block, in the order they
// were handed over, and never waits for a thread that is handing one over.
//
// A bounded queue without locks (each place carries a sequence number, so
// writers claim places with one atomic step and the reader sees a place only
// once it is written). A writer stopped half-way holds back the reader at
// its place until it goes on, and nothing else.
//
// Nothing is lost for good when the queue is full, as it becomes when no
// blocks are rendered for a while:
//  - a parameter's latest value is always kept apart from the queue (the
//    queue only says when, among the notes, to apply it); a row whose change
//    did not fit is marked and applied after what the queue holds;
//  - a note-off that did not fit is marked likewise, so no key is left
//    sounding; a note-on that did not fit is dropped.
//
// The reader takes at most maxPerDrain entries a block, so that a flood (a
// writer in a tight loop) costs a block a bounded time; the rest waits for
// the next block, still in order.
//
// Any number of writers; one reader at a time (the audio thread, or a
// thread that owns the engine while no block runs).
template <typename Pause = NoHandOffPause>
class EngineInbox
{
public:
    static constexpr std::uint32_t capacity = 1024;   // a power of two
    static constexpr int maxPerDrain = 64;

    EngineInbox()
    {
        for (std::uint32_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
        for (auto& raw : latestRaw)
            raw.store (0, std::memory_order_relaxed);
    }

    // Any thread: a MIDI note message (status, note, velocity) to apply.
    // Returns false when it did not fit (a note-on then is dropped).
    bool postNote (std::uint8_t status, std::uint8_t note, std::uint8_t velocity) noexcept
    {
        Pause::at (HandOffStep::start);
        if (write (Item { noteKind, status, note, velocity }))
            return true;

        const bool isNoteOff = (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && velocity == 0);
        if (isNoteOff && note < 128)
            releasesBehind[note / 64].fetch_or (std::uint64_t (1) << (note % 64));
        return false;
    }

    // Any thread: the raw value of a catalogue row (0..NumFxParams-1).
    void postParameter (int row, int raw) noexcept
    {
        Pause::at (HandOffStep::start);
        latestRaw[(size_t) row].store (raw);
        Pause::at (HandOffStep::valueStored);

        if (! write (Item { parameterKind, (std::uint8_t) row, 0, 0 }))
            rowsBehind.fetch_or (std::uint32_t (1) << row);
    }

    // The reader: hands every note to target.applyNote (status, note,
    // velocity) and every parameter to target.applyParameter (row, raw), in
    // order, then the rows and releases that did not fit. Stops at a place a
    // writer has claimed but not finished, and after maxPerDrain entries.
    template <typename Target>
    void drain (Target& target)
    {
        for (int taken = 0;; ++taken)
        {
            Slot& slot = slots[readPosition & (capacity - 1)];
            if (slot.sequence.load (std::memory_order_acquire) != readPosition + 1)
                break;

            if (taken == maxPerDrain)
                return;   // what did not fit waits behind the rest

            const Item item = slot.item;
            slot.sequence.store (readPosition + capacity, std::memory_order_release);
            ++readPosition;

            if (item.kind == noteKind)
                target.applyNote (item.a, item.b, item.c);
            else
                target.applyParameter ((int) item.a, latestRaw[item.a].load());
        }

        if (rowsBehind.load (std::memory_order_relaxed) != 0)
        {
            const std::uint32_t rows = rowsBehind.exchange (0);
            for (int row = 0; row < NumFxParams; ++row)
                if ((rows >> row) & 1u)
                    target.applyParameter (row, latestRaw[(size_t) row].load());
        }

        for (int half = 0; half < 2; ++half)
        {
            if (releasesBehind[(size_t) half].load (std::memory_order_relaxed) == 0)
                continue;

            const std::uint64_t notes = releasesBehind[(size_t) half].exchange (0);
            for (int bit = 0; bit < 64; ++bit)
                if ((notes >> bit) & 1u)
                    target.applyNote (0x80, (std::uint8_t) (half * 64 + bit), 0);
        }
    }

private:
    static_assert ((capacity & (capacity - 1)) == 0, "the capacity must be a power of two");
    static_assert (NumFxParams <= 32, "one bit a row");

    static constexpr std::uint8_t noteKind = 0, parameterKind = 1;

    struct Item
    {
        std::uint8_t kind, a, b, c;
    };

    struct Slot
    {
        std::atomic<std::uint32_t> sequence { 0 };
        Item item {};
    };

    bool write (const Item& item) noexcept
    {
        std::uint32_t position = writePosition.load (std::memory_order_relaxed);
        Slot* slot = nullptr;

        for (;;)
        {
            slot = &slots[position & (capacity - 1)];
            const auto sequence = slot->sequence.load (std::memory_order_acquire);
            const auto difference = (std::int32_t) (sequence - position);

            if (difference == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
            {
                return false;   // full
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }

        Pause::at (HandOffStep::slotClaimed);
        slot->item = item;
        Pause::at (HandOffStep::slotWritten);
        slot->sequence.store (position + 1, std::memory_order_release);
        return true;
    }

    std::array<Slot, capacity> slots;
    alignas (64) std::atomic<std::uint32_t> writePosition { 0 };
    alignas (64) std::uint32_t readPosition = 0;
    std::array<std::atomic<int>, NumFxParams> latestRaw;
    std::atomic<std::uint32_t> rowsBehind { 0 };
    std::array<std::atomic<std::uint64_t>, 2> releasesBehind { { 0, 0 } };
};
