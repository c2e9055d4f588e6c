#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Lets a picture-drawn control's requests to be repainted through only when
// what it would draw has changed. The framework repaints a slider for every
// change of its value, and a button whenever the mouse passes over it, even
// where the picture stays the same (a value moved by less than a pixel of
// the knob's travel; a switch, which draws no hover state).
//
// The control describes its picture by a number (the knob's place, the
// frame shown); a request is let through when that number differs from the
// one last painted. Installed as the control's cached image, which it then
// owns; painting goes on exactly as without it.
class RepaintWhenPictureChanges : public juce::CachedComponentImage
{
public:
    RepaintWhenPictureChanges (juce::Component& control, std::function<juce::int64()> pictureOfControl)
        : owner (control), picture (std::move (pictureOfControl))
    {
    }

    void paint (juce::Graphics& g) override
    {
        painted = picture();
        hasPainted = true;
        owner.paintEntireComponent (g, false);
    }

    bool invalidateAll() override { return changed(); }
    bool invalidate (const juce::Rectangle<int>&) override { return changed(); }
    void releaseResources() override {}

private:
    bool changed() const { return ! hasPainted || picture() != painted; }

    juce::Component& owner;
    std::function<juce::int64()> picture;
    juce::int64 painted = 0;
    bool hasPainted = false;
};
