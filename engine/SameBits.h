#pragma once

#include <cstring>

// Whether two numbers have the same bit pattern: +0 and -0 differ, a NaN
// equals its own copy. The test for "a step left this state as it was".
template <typename T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the n values from v on all have the bits of the first.
template <typename T>
bool allSameBits(const T* v, int n)
{
    for (int i = 1; i < n; ++i)
        if (!sameBits(v[i], v[0]))
            return false;
    return true;
}
