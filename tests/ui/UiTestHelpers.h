#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

/** Painting and pixel probes shared by the look-and-feel's tests. */
namespace UiTestHelpers
{
    inline juce::Image makeImage (int width, int height, juce::Colour background)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        return image;
    }

    /** The component painted (with its children) over an opaque background. */
    inline juce::Image paintComponent (juce::Component& component, juce::Colour background)
    {
        auto image = makeImage (component.getWidth(), component.getHeight(), background);
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    inline juce::Image paintWith (int width, int height, juce::Colour background,
                                  const std::function<void (juce::Graphics&)>& paint)
    {
        auto image = makeImage (width, height, background);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    /** Equal within tolerance per channel; rendering rounds through premultiplied 8-bit values. */
    inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "0x" << actual.toString() << " is not near 0x" << expected.toString();
    }

    /** What a colour painted over an opaque background should leave. */
    inline juce::Colour over (juce::Colour background, juce::Colour painted)
    {
        return background.overlaidWith (painted);
    }

    /** The smallest integer rectangle holding every pixel for which the predicate holds. */
    inline juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
    {
        juce::Rectangle<int> bounds;
        bool any = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    bounds = any ? bounds.getUnion (pixel) : pixel;
                    any = true;
                }

        return bounds;
    }

    /** Pixels that differ from the background by more than rounding. */
    inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background)
    {
        return boundsWhere (image, [background] (juce::Colour c) { return ! coloursNear (c, background, 8); });
    }

    inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    inline bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** A mouse event at a position in the component, from the desktop's main mouse source. */
    inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
    }

    /** A pixel carries the hue of the accent (blue clearly above red). */
    inline bool isAccentish (juce::Colour c)
    {
        return c.getBlue() > 60 && c.getBlue() > c.getRed() + 40;
    }

    /** A light, neutral pixel (white text or icon, possibly anti-aliased). */
    inline bool isWhitish (juce::Colour c)
    {
        return c.getRed() > 60 && std::abs (c.getRed() - c.getBlue()) < 12 && std::abs (c.getRed() - c.getGreen()) < 12;
    }
}
