#pragma once

#include <cmath>
#include <cstdint>

#include "core/FxParams.h"

// What the LV2 plug-in shows hosts: its URIs, its ports in index order and
// the key of its saved sound. The plug-in and the metadata generator both
// read it from here, so the bundle's data and the code always agree. No
// framework here: the generator is built without one.
namespace lv2ports
{
    // Hosts find the plug-in in saved sessions by these: never change them.
    constexpr const char* pluginUri = "https://www.vorsan.example/plugins/VorsanTembrolin";
    constexpr const char* uiUri = "https://www.vorsan.example/plugins/VorsanTembrolin:UI";
    // The sound document in the framework's base-64 form, an atom:String
    // under this key: what the plug-in stored before it had control ports,
    // so that sessions saved then restore.
    constexpr const char* stateKey = "https://www.vorsan.example/plugins/VorsanTembrolin:StateString";

    // The two audio outputs and the MIDI input keep the indices and symbols
    // they had; the 21 parameters follow in catalogue order.
    constexpr uint32_t audioOutLeft = 0;
    constexpr uint32_t audioOutRight = 1;
    constexpr uint32_t midiIn = 2;
    constexpr uint32_t firstControl = 3;
    constexpr uint32_t portCount = firstControl + NumFxParams;

    constexpr uint32_t portForRow (int row) { return firstControl + (uint32_t) row; }

    // The catalogue row of a control port, -1 for any other port.
    constexpr int rowForPort (uint32_t port)
    {
        return port >= firstControl && port < portCount ? (int) (port - firstControl) : -1;
    }

    // Switches are toggles for hosts; the two-way ones also name their
    // positions.
    inline bool isSwitch (int row) { return FxParams[row].maxValue == 1; }

    struct ScalePoint
    {
        const char* id;      // catalogue id
        int value;           // raw value
        const char* label;
    };

    constexpr ScalePoint scalePoints[] = {
        { "mod_dst", 0, "Brass Filter" },   // the modulation sweeps the brass filter
        { "mod_dst", 1, "Pitch" },          // ... or the pitch (the default)
        { "com_trs", 0, "Down" },           // one octave below
        { "com_trs", 1, "Up" },             // the keys' own pitch (the default)
    };

    // The raw value that a port's value stands for, -1 for none (NaN). A
    // switch is on above 0, as LV2 reads toggles; any other control takes
    // the nearest whole number within its range.
    inline int rawFromPortValue (float value, int maxValue)
    {
        if (std::isnan (value))
            return -1;
        if (maxValue == 1)
            return value > 0.0f ? 1 : 0;
        if (value <= 0.0f)
            return 0;
        if (value >= (float) maxValue)
            return maxValue;
        return (int) std::lround (value);
    }
}
