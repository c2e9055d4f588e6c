#pragma once

#include <array>
#include <cstdint>

// The notes held on one MIDI input, per channel, as its note-on and
// note-off messages leave them; so that the notes of an input that goes
// away (a keyboard unplugged while a key is down) can be released. Fixed
// size, no allocation, no locking: one thread at a time.
class HeldNotes
{
public:
    // Any MIDI message; only note-ons and note-offs change anything.
    void update (const std::uint8_t* bytes, int size)
    {
        if (size < 3)
            return;
        const int status = bytes[0] & 0xf0, channel = bytes[0] & 0x0f, note = bytes[1] & 0x7f;
        if (status == 0x90 && bytes[2] != 0)
            set (channel, note, true);
        else if (status == 0x80 || status == 0x90)
            set (channel, note, false);
    }

    bool any() const
    {
        for (auto word : held)
            if (word != 0)
                return true;
        return false;
    }

    // Calls release (channel 0..15, note 0..127) for every held note, in
    // order, and forgets them.
    template <typename Release>
    void releaseAll (Release&& release)
    {
        for (int channel = 0; channel < 16; ++channel)
            for (int note = 0; note < 128; ++note)
                if (isHeld (channel, note))
                {
                    set (channel, note, false);
                    release (channel, note);
                }
    }

private:
    bool isHeld (int channel, int note) const
    {
        return (held[(size_t) (channel * 2 + note / 64)] >> (note % 64) & 1u) != 0;
    }

    void set (int channel, int note, bool down)
    {
        auto& word = held[(size_t) (channel * 2 + note / 64)];
        const auto bit = std::uint64_t { 1 } << (note % 64);
        word = down ? (word | bit) : (word & ~bit);
    }

    std::array<std::uint64_t, 32> held {};
};
