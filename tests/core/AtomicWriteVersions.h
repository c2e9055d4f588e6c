#pragma once

#include <string>

// The versions of a file that atomic-write-loop writes, of different sizes
// and contents, each ending with its number.
constexpr int atomicWriteVersions = 6;

inline std::string atomicWriteVersion (int version)
{
    return std::string ((size_t) (20000 + 37000 * version), (char) ('a' + version))
           + "\nversion " + std::to_string (version) + "\n";
}
