/*
 * Copies short MIDI messages from the audio thread into a fixed array indexed through an
 * AbstractFifo, and wakes the reader through an eventfd counter. askForWakeUp sets readerWaiting.
 * Both it and wakeReaderIfWaiting clear the flag with exchange, so only one of them writes the
 * descriptor per request. take drains everything and reports an overflow once.
 */
#include "core/MidiDisplayQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

MidiDisplayQueue::MidiDisplayQueue()
    : wakeHandle (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

MidiDisplayQueue::~MidiDisplayQueue()
{
    if (wakeHandle >= 0)
        close (wakeHandle);
}

void MidiDisplayQueue::push (const juce::uint8* data, int numBytes, int position) noexcept
{
    // Empty or longer messages are dropped without setting overflowed.
    if (numBytes <= 0 || numBytes > 3)
        return;

    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        overflowed.store (true);
        return;
    }

    auto& copy = copies[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    for (int i = 0; i < numBytes; ++i)
        copy.bytes[i] = data[i];
    copy.size = (juce::uint8) numBytes;
    copy.position = position;
}

// The queue's indices and the flag are sequentially consistent: either this
// sees the reader's request, or the reader, asking, sees what was queued.
void MidiDisplayQueue::wakeReaderIfWaiting() noexcept
{
    // The plain load first skips the read-modify-write when nobody is waiting.
    if (fifo.getNumReady() > 0 && readerWaiting.load() && readerWaiting.exchange (false))
        signalReader();
}

void MidiDisplayQueue::signalReader() noexcept
{
    if (wakeHandle < 0)
        return;

    // A counter in the kernel: never blocks (non-blocking descriptor, and it
    // is written once per request).
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write (wakeHandle, &one, sizeof (one));
}

void MidiDisplayQueue::acknowledgeWakeUp() noexcept
{
    if (wakeHandle >= 0)
    {
        std::uint64_t count = 0;
        // Reading an eventfd returns its counter and resets it to zero, so the handle stops being
        // readable.
        [[maybe_unused]] const auto read = ::read (wakeHandle, &count, sizeof (count));
    }
}

void MidiDisplayQueue::askForWakeUp() noexcept
{
    readerWaiting.store (true);

    if (fifo.getNumReady() > 0 && readerWaiting.exchange (false))
        signalReader();
}

bool MidiDisplayQueue::take (juce::MidiBuffer& destination)
{
    destination.clear();
    const auto scope = fifo.read (fifo.getNumReady());
    int last = 0;

    const auto copyOut = [&] (int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            const auto& copy = copies[(size_t) i];
            // Example: copies at 100 then 40 (after displayPosition restarted) are both added at
            // 100.
            last = juce::jmax (last, copy.position);
            destination.addEvent (copy.bytes, copy.size, last);
        }
    };
    copyOut (scope.startIndex1, scope.blockSize1);
    copyOut (scope.startIndex2, scope.blockSize2);

    // The load first means the flag is only written when it is set.
    return overflowed.load() && overflowed.exchange (false);
}

void MidiDisplayQueue::discard()
{
    fifo.read (fifo.getNumReady());
    overflowed.store (false);
}
