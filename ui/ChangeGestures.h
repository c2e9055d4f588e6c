#pragma once

#include <array>
#include <functional>

#include "core/FxParams.h"

// Keeps the change gestures of a panel's controls paired, per catalogue
// row, so that a host sees every change a user makes between a begin and an
// end (and can record automation in touch and latch modes): a drag opens a
// gesture and closes it, however many values it sets in between; a change
// made while no gesture is open (a reset answered a moment after the
// double-click, a switch's click) is a gesture of its own.
class ChangeGestures
{
public:
    // Called with true when a gesture on the row's control starts, false
    // when it ends. Installed by the panel that owns this.
    std::function<void (int row, bool starting)> onGesture;

    void begin (int row)
    {
        if (isRow (row) && ! open[(size_t) row])
        {
            open[(size_t) row] = true;
            tell (row, true);
        }
    }

    void end (int row)
    {
        if (isRow (row) && open[(size_t) row])
        {
            open[(size_t) row] = false;
            tell (row, false);
        }
    }

    // Runs `apply` inside a gesture: the one open on the row, or one of its own.
    template <typename Change>
    void change (int row, Change&& apply)
    {
        if (! isRow (row))
            return;

        const bool ownGesture = ! open[(size_t) row];
        if (ownGesture)
            begin (row);
        apply();
        if (ownGesture)
            end (row);
    }

private:
    static bool isRow (int row) { return row >= 0 && row < NumFxParams; }
    void tell (int row, bool starting) { if (onGesture) onGesture (row, starting); }

    std::array<bool, NumFxParams> open {};
};
