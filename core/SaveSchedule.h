#pragma once

#include <cstdint>

// When to write settings that may keep changing: once they have been still
// for `quietSeconds`, and while they keep changing no later than
// `longestSeconds` after the first change not yet written. Polled with the
// time and a count that grows with every change; with polls `p` seconds
// apart, every change is written within p + longestSeconds, and nothing is
// written while nothing changes.
class SaveSchedule
{
public:
    static constexpr double quietSeconds = 0.5;
    static constexpr double longestSeconds = 1.25;

    explicit SaveSchedule (std::uint64_t writtenChanges = 0)
        : written (writtenChanges), lastSeen (writtenChanges) {}

    // True when it is time to write.
    bool isDue (double now, std::uint64_t changes)
    {
        if (changes == written)
        {
            waiting = false;
            return false;
        }
        if (! waiting)
        {
            waiting = true;
            firstSeenAt = now;
        }
        if (changes != lastSeen)
        {
            lastSeen = changes;
            lastSeenAt = now;
        }
        return now - lastSeenAt >= quietSeconds || now - firstSeenAt >= longestSeconds;
    }

    // After a write that holds the changes up to `changes`.
    void wrote (std::uint64_t changes)
    {
        written = lastSeen = changes;
        waiting = false;
    }

private:
    std::uint64_t written, lastSeen;
    double firstSeenAt = 0.0, lastSeenAt = 0.0;
    bool waiting = false;
};
