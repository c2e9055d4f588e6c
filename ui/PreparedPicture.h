#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a picture (or an area of it, such as one frame of a film strip) so
// that painting is a plain copy of pixels.
//
// Where the picture lands on whole device pixels at its own size (the
// window at full size), it is drawn as it is. Anywhere else (the window
// scaled down to a narrower display, or a frame stretched to a key's height)
// the picture is resampled once, exactly as drawing it there would resample
// it, into a picture of device pixels; that copy is kept and painted
// pixel for pixel until the place or the scale changes. The result is the
// drawing it replaces.
//
// One PreparedPicture serves one picture at one place; a component that
// draws several keeps one for each.
class PreparedPicture
{
public:
    // Draws `area` of `picture`, mapped into `component`'s coordinates by
    // `areaToComponent` (the transform that Graphics::drawImageTransformed
    // would be given for the area cut out of the picture).
    void draw (juce::Graphics& g, const juce::Component& component, const juce::Image& picture,
               juce::Rectangle<int> area, const juce::AffineTransform& areaToComponent);

    // Forgets the prepared copy.
    void reset();

    // How many times a copy was prepared (resampled); for tests.
    int getPreparations() const noexcept { return preparations; }
    bool hasPreparedCopy() const noexcept { return prepared.isValid(); }

private:
    juce::Image prepared;
    // What the copy was made for.
    const juce::ImagePixelData* preparedFrom = nullptr;
    juce::Rectangle<int> preparedArea;
    juce::AffineTransform preparedTransform;   // area pixels to device pixels
    juce::Point<int> preparedOrigin;           // the copy's top left, in device pixels
    int preparations = 0;
};
