#include "ui/ImgVerticalSlider.h"

#include "ui/RepaintWhenPictureChanges.h"

ImgVerticalSlider::ImgVerticalSlider()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setSliderSnapsToMousePosition (false);

    // The picture is the knob at its place; the framework also asks for a
    // repaint at every change of the value.
    setCachedComponentImage (new RepaintWhenPictureChanges (*this, [this]
    {
        return knobImage.isValid() ? (juce::int64) getKnobY() + ((juce::int64) getHeight() << 32) : -1;
    }));
}

void ImgVerticalSlider::setKnobImage (const juce::Image& image)
{
    if (! image.isValid())
        return;

    knobImage = image;
    knobTravel = getHeight() - image.getHeight();

    // A knob as tall as the slider leaves no travel; a zero drag distance
    // would make the slider jump, so the framework's own stays then.
    if (knobTravel > 0)
        setMouseDragSensitivity (knobTravel);

    preparedKnobs.assign ((size_t) juce::jmax (0, knobTravel) + 1, PreparedPicture());
    repaint();
}

int ImgVerticalSlider::getKnobY() const
{
    const double travel = knobTravel;
    return (int) (travel - travel * getValue());
}

void ImgVerticalSlider::paint (juce::Graphics& g)
{
    if (! knobImage.isValid())
        return;

    const int y = getKnobY();
    const auto place = juce::AffineTransform::translation (0.0f, (float) y);

    if (y >= 0 && y < (int) preparedKnobs.size())
        preparedKnobs[(size_t) y].draw (g, *this, knobImage, knobImage.getBounds(), place);
    else
        g.drawImageTransformed (knobImage, place);
}

juce::String ImgVerticalSlider::getTextFromValue (double)
{
    return getTextValueSuffix();
}

void ImgVerticalSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isDoubleClickReturnEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationAsync);
}

void ImgVerticalSlider::mouseEnter (const juce::MouseEvent& event)
{
    // Brought to the front so that nothing of a neighbour covers it while it
    // is dragged; the focus goes to it if it accepts keyboard focus.
    toFront (true);
    juce::Slider::mouseEnter (event);
}
