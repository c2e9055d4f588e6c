#include "ui/PreparedPicture.h"

#include <cmath>

namespace
{
    bool isWholePixelTranslation (const juce::AffineTransform& t)
    {
        return t.mat00 == 1.0f && t.mat11 == 1.0f && t.mat01 == 0.0f && t.mat10 == 0.0f
            && t.mat02 == std::floor (t.mat02) && t.mat12 == std::floor (t.mat12);
    }

    bool sameTransform (const juce::AffineTransform& a, const juce::AffineTransform& b)
    {
        return a.mat00 == b.mat00 && a.mat01 == b.mat01 && a.mat02 == b.mat02
            && a.mat10 == b.mat10 && a.mat11 == b.mat11 && a.mat12 == b.mat12;
    }

    // Draws `image` through `toComponent` as Graphics::drawImageTransformed
    // does, handing the framework only the part of the image that the clip
    // can show (and a pixel more around it). For a plain copy the framework
    // otherwise goes through every row of the whole image on each draw,
    // however small the area being painted: the whole panel for a lamp that
    // turns or a slider that moves. Only whole pixels of the image are cut
    // away, so what is painted stays the same.
    void drawWithinClip (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& toComponent)
    {
        const auto clip = g.getClipBounds();
        if (clip.isEmpty() || toComponent.isSingularity())
            return;

        const auto shown = clip.toFloat().transformedBy (toComponent.inverted()).getSmallestIntegerContainer().expanded (1);
        const auto cut = shown.getIntersection (image.getBounds());
        if (cut.isEmpty())
            return;

        if (cut == image.getBounds())
        {
            g.drawImageTransformed (image, toComponent);
            return;
        }

        g.drawImageTransformed (image.getClippedImage (cut),
                                juce::AffineTransform::translation ((float) cut.getX(), (float) cut.getY()).followedBy (toComponent));
    }
}

void PreparedPicture::reset()
{
    prepared = {};
    preparedFrom = nullptr;
}

void PreparedPicture::draw (juce::Graphics& g, const juce::Component& component, const juce::Image& picture,
                            juce::Rectangle<int> area, const juce::AffineTransform& areaToComponent)
{
    if (! picture.isValid())
        return;

    area = area.getIntersection (picture.getBounds());
    const auto areaImage = [&] { return area == picture.getBounds() ? picture : picture.getClippedImage (area); };

    // Where the component lies in device pixels. The framework paints the
    // top-level component at the device's scale, and every component below
    // it through the transforms between them; the drawing's scale says how
    // much of that scale is the device's own.
    const auto* top = component.getTopLevelComponent();
    const float chainScale = juce::Component::getApproximateScaleFactorForComponent (&component);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float deviceScale = chainScale > 0.0f ? scale / chainScale : 1.0f;
    const auto origin = top->getLocalPoint (&component, juce::Point<float>()) * deviceScale;
    const auto componentToDevice = juce::AffineTransform::scale (scale).translated (origin);
    const auto areaToDevice = areaToComponent.followedBy (componentToDevice);

    if (isWholePixelTranslation (areaToDevice) || scale <= 0.0f)
    {
        // Already a plain copy.
        drawWithinClip (g, areaImage(), areaToComponent);
        return;
    }

    if (! prepared.isValid() || preparedFrom != picture.getPixelData() || preparedArea != area
        || ! sameTransform (preparedTransform, areaToDevice))
    {
        // The device pixels the picture touches; the copy holds them as
        // drawing the picture there would paint them, over transparency.
        const auto bounds = area.withZeroOrigin().toFloat().transformedBy (areaToDevice);
        const auto left = (int) std::floor (bounds.getX()), upper = (int) std::floor (bounds.getY());
        const auto right = (int) std::ceil (bounds.getRight()), bottom = (int) std::ceil (bounds.getBottom());

        prepared = juce::Image (juce::Image::ARGB, juce::jmax (1, right - left), juce::jmax (1, bottom - upper), true);
        {
            juce::Graphics pg (prepared);
            pg.drawImageTransformed (areaImage(), areaToDevice.translated ((float) -left, (float) -upper));
        }

        preparedFrom = picture.getPixelData();
        preparedArea = area;
        preparedTransform = areaToDevice;
        preparedOrigin = { left, upper };
        ++preparations;
    }

    // Back through the drawing's transform onto whole device pixels. The
    // sixteenth of a pixel keeps rounding errors on the right side of the
    // framework's test for a plain copy (a translation within an eighth of
    // a whole pixel), which then puts the copy on the whole pixel.
    constexpr float nudge = 1.0f / 16.0f;
    const auto place = (preparedOrigin.toFloat() + juce::Point<float> (nudge, nudge) - origin) / scale;
    drawWithinClip (g, prepared, juce::AffineTransform::scale (1.0f / scale).translated (place));
}
