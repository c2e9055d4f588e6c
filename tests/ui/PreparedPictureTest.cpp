// Pictures prepared for the display: on a scaled window, and for a frame
// stretched to its place, painting is a plain copy of a copy resampled once,
// and what it paints is what drawing the picture there paints.

#include "ui/PreparedPicture.h"
#include "UiTestHelpers.h"
#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
    // Draws an area of a picture, either straight or through a prepared copy.
    struct Drawing : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            if (straight)
                g.drawImageTransformed (picture.getClippedImage (area), place);
            else
                prepared.draw (g, *this, picture, area, place);
        }

        juce::Image picture;
        juce::Rectangle<int> area;
        juce::AffineTransform place;
        bool straight = false;
        PreparedPicture prepared;
    };

    // A window of the design size, scaled as the editor scales it for a
    // display `width` wide, with a drawing at a place on the panel.
    struct ScaledWindow
    {
        explicit ScaledWindow (int width)
        {
            top.setSize (width, 600);
            top.addAndMakeVisible (window);
            window.setBounds (0, 0, 1340, 700);
            if (width < 1340)
                window.setTransform (juce::AffineTransform::scale ((float) width / 1340.0f));
            window.addAndMakeVisible (drawing);
        }

        // The whole window, over a patterned ground so that edges blend.
        // Only what lies in `clip` (in the top's pixels) is painted, when given.
        juce::Image render (bool straight, juce::Rectangle<int> clip = {})
        {
            drawing.straight = straight;
            juce::Image image (juce::Image::ARGB, top.getWidth(), top.getHeight(), true);
            juce::Graphics g (image);
            g.fillCheckerBoard (image.getBounds().toFloat(), 7.0f, 5.0f, juce::Colours::darkred, juce::Colours::teal);
            if (! clip.isEmpty())
                g.reduceClipRegion (clip);
            top.paintEntireComponent (g, false);
            return image;
        }

        juce::Component top, window;
        Drawing drawing;
    };

    juce::Image keyPicture()
    {
        return juce::ImageCache::getFromMemory (BinaryData::key_D_png, BinaryData::key_D_pngSize);
    }

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }
}

TEST (PreparedPicture, OnAScaledWindowItPaintsWhatDrawingThePictureThereDoes)
{
    struct Case { int width; juce::Rectangle<int> bounds; juce::Rectangle<int> area; juce::AffineTransform place; };
    const Case cases[] = {
        // A frame at its own size, a frame stretched a row, a film strip's
        // lower frame, at places that fall between device pixels.
        { 1024, { 77 + 287 + 41, 431, 41, 254 }, { 0, 0, 41, 254 }, {} },
        { 1024, { 77 + 41, 431, 41, 254 }, { 0, 255, 41, 253 }, juce::AffineTransform::scale (1.0f, 254.0f / 253.0f) },
        { 800, { 649, 309, 42, 27 }, { 0, 260, 41, 27 }, juce::AffineTransform::translation (1.0f, 0.0f) },
        { 1339, { 1215, 232 + 17, 37, 38 }, { 3, 3, 30, 30 }, juce::AffineTransform::translation (0.0f, 5.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " " << c.bounds.toString() << " " << c.area.toString());
        ScaledWindow scaled (c.width);
        scaled.drawing.setBounds (c.bounds);
        scaled.drawing.picture = keyPicture();
        scaled.drawing.area = c.area;
        scaled.drawing.place = c.place;

        const auto straight = scaled.render (true);
        const auto prepared = scaled.render (false);
        EXPECT_EQ (differingPixels (straight, prepared), 0);
        EXPECT_EQ (scaled.drawing.prepared.getPreparations(), 1);

        // Painted again, it is copied, not prepared again.
        EXPECT_EQ (differingPixels (scaled.render (false), straight), 0);
        EXPECT_EQ (scaled.drawing.prepared.getPreparations(), 1);
    }
}

TEST (PreparedPicture, AtFullSizeAPictureOnWholePixelsIsDrawnAsItIs)
{
    ScaledWindow full (1340);
    full.drawing.setBounds (77 + 41, 431, 41, 254);
    full.drawing.picture = keyPicture();
    full.drawing.area = { 0, 0, 41, 254 };

    const auto straight = full.render (true);
    EXPECT_EQ (differingPixels (full.render (false), straight), 0);
    EXPECT_EQ (full.drawing.prepared.getPreparations(), 0);
    EXPECT_FALSE (full.drawing.prepared.hasPreparedCopy());

    // The pressed frame, a row shorter, is stretched: prepared once.
    full.drawing.area = { 0, 255, 41, 253 };
    full.drawing.place = juce::AffineTransform::scale (1.0f, 254.0f / 253.0f);
    const auto stretched = full.render (true);
    EXPECT_EQ (differingPixels (full.render (false), stretched), 0);
    EXPECT_EQ (differingPixels (full.render (false), stretched), 0);
    EXPECT_EQ (full.drawing.prepared.getPreparations(), 1);

    // Another scale prepares anew.
    full.window.setTransform (juce::AffineTransform::scale (0.5f));
    const auto half = full.render (true);
    EXPECT_EQ (differingPixels (full.render (false), half), 0);
    EXPECT_EQ (full.drawing.prepared.getPreparations(), 2);
}

// Painting only a small area (a lamp turning, a key going down) hands the
// framework only the part of the picture that can show there; inside the
// area the pixels are those of painting everything (the framework's own
// resampling through a clip may differ from that by a step in places), and
// outside it nothing is touched; on whole pixels and scaled, with the
// area's edges anywhere on the picture.
TEST (PreparedPicture, PaintingPartOfItPaintsWhatDrawingTheWholePictureDoes)
{
    struct Case { int width; juce::Rectangle<int> bounds; juce::Rectangle<int> area; juce::AffineTransform place; };
    const Case cases[] = {
        { 1340, { 77 + 41, 431, 41, 254 }, { 0, 0, 41, 254 }, {} },
        { 1340, { 77 + 41, 431, 41, 254 }, { 0, 255, 41, 253 }, juce::AffineTransform::scale (1.0f, 254.0f / 253.0f) },
        { 1024, { 77 + 287 + 41, 431, 41, 254 }, { 0, 0, 41, 254 }, {} },
        { 800, { 649, 309, 42, 27 }, { 0, 260, 41, 27 }, juce::AffineTransform::translation (1.0f, 0.0f) },
    };

    for (const auto& c : cases)
    {
        ScaledWindow window (c.width);
        window.drawing.setBounds (c.bounds);
        window.drawing.picture = keyPicture();
        window.drawing.area = c.area;
        window.drawing.place = c.place;

        // Where the drawing lies on the top, and clips across its edges,
        // inside it, a single pixel, and clear of it.
        const auto onTop = window.top.getLocalArea (&window.drawing, window.drawing.getLocalBounds());
        const juce::Rectangle<int> clips[] = {
            onTop.withTrimmedTop (onTop.getHeight() / 3).withHeight (9),
            { onTop.getX() - 4, onTop.getY() - 3, 11, 13 },
            onTop.reduced (onTop.getWidth() / 3, onTop.getHeight() / 4),
            { onTop.getRight() - 3, onTop.getBottom() - 2, 9, 9 },
            { onTop.getCentreX(), onTop.getCentreY(), 1, 1 },
            onTop.translated (onTop.getWidth() + 5, 0),
        };

        for (const auto& clip : clips)
        {
            SCOPED_TRACE (testing::Message() << c.width << " " << c.area.toString() << " clip " << clip.toString());
            const auto painted = window.render (false, clip);
            const auto everything = window.render (true);
            const auto nothing = window.render (true, { 0, 0, 1, 1 });   // a corner clear of the drawing
            int differing = 0;
            for (int y = 0; y < painted.getHeight(); ++y)
                for (int x = 0; x < painted.getWidth(); ++x)
                    differing += painted.getPixelAt (x, y) != (clip.contains (x, y) ? everything : nothing).getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
    }
}
