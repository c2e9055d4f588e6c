#include "ui/ImgToggleButton.h"

#include "ui/RepaintWhenPictureChanges.h"

ImgToggleButton::ImgToggleButton (const juce::Image& strip, bool isLatching, int numFrames)
    : latching (isLatching),
      filmStrip (strip),
      frameCount (juce::jmax (1, numFrames))
{
    if (filmStrip.isValid())
    {
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / frameCount;
    }
    preparedFrames.resize ((size_t) frameCount);

    // The picture is the frame shown; the framework also asks for a repaint
    // whenever the mouse enters or leaves, which changes no frame.
    setCachedComponentImage (new RepaintWhenPictureChanges (*this, [this] { return (juce::int64) frameToShow(); }));
}

int ImgToggleButton::frameForToggleState() const
{
    return (getToggleState() ? 1 : 0) * (frameCount - 1);
}

int ImgToggleButton::frameToShow() const
{
    // A latching button at rest follows the toggle state, which the owner
    // may set without a click.
    return latching && ! mouseIsDown ? frameForToggleState() : currentFrame;
}

void ImgToggleButton::paint (juce::Graphics& g)
{
    const int frame = frameToShow();
    currentFrame = frame;

    const juce::Rectangle<int> area (0, frame * frameHeight, frameWidth, frameHeight);

    if (frame >= 0 && frame < (int) preparedFrames.size())
        preparedFrames[(size_t) frame].draw (g, *this, filmStrip, area, {});
    else if (filmStrip.isValid())
        g.drawImageAt (filmStrip.getClippedImage (area), 0, 0);
}

void ImgToggleButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    mouseIsDown = true;

    // A latching two-frame strip has no pressed frame; a one-frame strip
    // shows its only frame.
    if (! latching || frameCount > 2)
    {
        currentFrame = juce::jmin (1, frameCount - 1);
        repaint();
    }
}

void ImgToggleButton::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    mouseIsDown = false;

    // A listener may delete this button while it is being told of the click.
    juce::Component::SafePointer<ImgToggleButton> self (this);

    if (latching)
    {
        setToggleState (! getToggleState(), juce::sendNotification);

        if (self == nullptr)
            return;

        currentFrame = frameForToggleState();
    }
    else
    {
        currentFrame = 0;

        if (onClick)
        {
            onClick();

            if (self == nullptr)
                return;
        }
    }

    repaint();
}
