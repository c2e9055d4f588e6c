/*
 * Checks that the audio path does not touch the heap. Global operator new and delete and the C
 * allocation functions are replaced for the whole test program, and a per-thread flag decides
 * whether a call is counted. One test proves the counter sees both kinds of allocation; the other
 * two run many blocks through a processor inside a counting scope and expect zero. Buffers and
 * anything else that may allocate are created and sized before the scope opens.
 */
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of this program passes through these replacements;
// while `counting` is set on a thread, the allocations made on it are counted.
namespace
{
    // Per thread, so only the thread that opened a CountAllocations scope is counted; the total
    // itself is shared and atomic.
    thread_local bool counting = false;
    std::atomic<long> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting)
            ++allocations;
        // A zero-byte request still gets a distinct, non-null block, as operator new must return.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            ++allocations;
        const auto align = (std::size_t) alignment;
        // The size is rounded up to a multiple of the alignment: 10 bytes at alignment 64 gives
        // (10 + 63) / 64 * 64 = 64.
        if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
            return p;
        throw std::bad_alloc();
    }
}

// The framework's containers (Array, HeapBlock, so MidiBuffer too) call
// malloc and realloc directly, not operator new: those are counted as well,
// passing the work on to the C library's own allocator.
extern "C"
{
    // These C library entry points reach the real allocator, so the replacements below can forward
    // to them without calling themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        if (counting)
            ++allocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (counting)
            ++allocations;
        return __libc_calloc (count, size);
    }

    // Every realloc call counts, whether it grows, shrinks or moves the block.
    void* realloc (void* p, std::size_t size)
    {
        if (counting)
            ++allocations;
        return __libc_realloc (p, size);
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the bad_alloc thrown by allocate into a null return.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every form of delete releases with free(), matching the malloc and aligned_alloc calls that
// produced the block.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
    struct CountAllocations
    {
        // Opening a scope zeroes the shared total and starts counting on this thread; closing it
        // stops counting, and the total can be read at any point before that.
        CountAllocations() { allocations = 0; counting = true; }
        ~CountAllocations() { counting = false; }
        long count() const { return allocations.load(); }
    };
}

TEST (Allocation, CounterSeesAllocations)
{
    CountAllocations counter;
    auto* p = new int (3);
    delete p;
    juce::String grown ("some text that is long enough to need the heap");
    const long byNew = counter.count();
    // At least two: the int and the string's text.
    EXPECT_GE (byNew, 2);

    juce::MidiBuffer buffer;   // grows by realloc
    for (int i = 0; i < 100; ++i)
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
    // More allocations after the buffer grew show that the replaced malloc and realloc are counted
    // too.
    EXPECT_GT (counter.count(), byNew);
}

TEST (Allocation, ProcessBlockDoesNotAllocate)
{
    for (double rate : { 44100.0, 96000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        VorsanTembrolinAudioProcessor processor;
        // Rows 4, 9 and 16 (brass section on, the 16' octave on, modulation depth raised, as the
        // catalogue test lists them) are set so that their code also runs in the counted blocks.
        processor.params[4]->setValueNotifyingHost (1.0f);
        processor.params[9]->setValueNotifyingHost (1.0f);
        processor.params[16]->setValueNotifyingHost (0.7f);
        processor.prepareToPlay (rate, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi, shown;
        // Room is reserved before counting so that adding events inside the loop never grows
        // either buffer.
        midi.ensureSize (1024);
        shown.ensureSize (8192);
        const juce::uint8 sysex[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7, 0, 0, 0 };

        CountAllocations counter;
        for (int block = 0; block < 200; ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 49, (juce::uint8) 100), block % 512);
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + 20) % 49), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 9);
            // The last three bytes of the array are left out, so nine bytes are added.
            midi.addEvent (sysex, (int) sizeof (sysex) - 3, 12);
            processor.processBlock (buffer, midi);
            // Display copies are taken only every fourth block, so they pile up between takes.
            if (block % 4 == 0)
                processor.takeMidiDisplayEvents (shown);
            // A note and a parameter change arrive outside processBlock on every block, cycling
            // through all 21 rows, so those paths are held to zero allocations as well.
            processor.ProcessMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
            processor.SetParameter (block % 21, block % 2 == 0 ? 0 : 1);
        }
        EXPECT_EQ (counter.count(), 0);
        // Sound came out, so the zero count does not come from a silent or skipped render.
        EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
    }
}

TEST (Allocation, ProcessBlockDoesNotAllocateWhenNobodyTakesTheMidiCopies)
{
    // A plug-in with its editor closed: the copies for the on-screen keyboard
    // pile up for thousands of blocks, far past their capacity.
    VorsanTembrolinAudioProcessor processor;
    // 5000 blocks of 64 samples at 48 kHz, five events each, with no display copy ever taken.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    CountAllocations counter;
    for (int block = 0; block < 5000; ++block)
    {
        midi.clear();
        for (int i = 0; i < 4; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (block + i) % 49, (juce::uint8) 90), i * 8);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block % 49), 60);
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (counter.count(), 0);
    // The display queue stays within its fixed capacity instead of growing to hold every copy.
    EXPECT_LE (processor.midiDisplayBuffer.getNumQueued(), MidiDisplayQueue::capacity);
}
