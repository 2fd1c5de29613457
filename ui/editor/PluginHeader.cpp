/*
 * Draws and handles the editor's header strip: an optional logo square at the left, the product
 * name above a clickable site line, and a blinking dot while an update is available.
 * computePluginHeaderGeometry derives every area from the size and the two text ink boxes measured
 * once at construction. Paint, the hit-testing mouse handlers and the area getters each recompute
 * it instead of caching it in resized. The mouse handlers keep hovered and pressed flags for the
 * site, logo and dot, with the dot taking priority. A release on the pressed target calls
 * onUpdate, opens the site in the browser, or calls onMenu. The blink timer runs only while an
 * update is available and the header is showing.
 */
#include "ui/editor/PluginHeader.h"

#include "services/BrowserLauncher.h"
#include "services/SiteAddress.h"
#include "ui/lookandfeel/EmbeddedResources.h"
#include "ui/lookandfeel/UiFont.h"

#include <cmath>
#include <vector>

namespace
{
    const juce::Colour accent { 0xff5cdcff };
    const juce::Colour nameColour { 0xe6ffffff };
    const juce::Colour dotColour { 0xffd32f2f };

    // The dot toggles every 500 ms, a full on and off cycle each second.
    constexpr int blinkIntervalMs = 500;
    constexpr float pressedLogoScale = 0.985f;
    constexpr float textGap = 6.0f;         // between the name's ink and the site text's ink
    constexpr float dotSide = 3.0f;

    /** Decoded once per process: the 1500 x 1500 resource is 9 MB of pixels. */
    const juce::Image& getDecodedLogo()
    {
        // A function-local static, decoded on first use and shared by every header; it stays an
        // invalid Image when the resource is absent or empty.
        static const juce::Image logo = []
        {
            int size = 0;

            if (const auto* data = BinaryData::getNamedResource ("header_logo_png", size); data != nullptr && size > 0)
                return juce::ImageFileFormat::loadFrom (data, (size_t) size);

            return juce::Image();
        }();

        return logo;
    }

    /** Every destination pixel is the area-weighted mean of the source pixels it covers, so a
        large downscale keeps thin lines and edges instead of aliasing them as bilinear sampling
        would. Premultiplied ARGB in and out.
    */
    juce::Image resampleByArea (const juce::Image& source, int width, int height)
    {
        // Converted to ARGB so that every pixel pointer below can be read as a PixelARGB.
        const auto image = source.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData in (image, juce::Image::BitmapData::readOnly);

        // A cleared software image, so BitmapData writes straight into its pixel memory.
        juce::Image result (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

        // Source spans of one destination pixel along one axis, with the covered fraction of
        // each source pixel.
        struct Tap { int index; float weight; };

        const auto makeTaps = [] (int sourceSize, int destSize)
        {
            std::vector<std::vector<Tap>> taps ((size_t) destSize);
            // ratio is source pixels per destination pixel. Going from 1500 to 100 gives 15, so
            // destination pixel 0 takes source pixels 0..14 at a weight of 1/15 each.
            const auto ratio = (double) sourceSize / (double) destSize;

            for (int d = 0; d < destSize; ++d)
            {
                // A fractional case: 3 to 2 gives a ratio of 1.5, and pixel 0 spans [0, 1.5),
                // taking source 0 at weight 1/1.5 (about 0.667) and source 1 at 0.5/1.5 (about
                // 0.333). The weights of one destination pixel sum to 1.
                const auto start = d * ratio, end = (d + 1) * ratio;

                // The jmin keeps the last span from indexing past the source when the ceiling
                // lands on sourceSize.
                for (auto s = (int) std::floor (start); s < juce::jmin (sourceSize, (int) std::ceil (end)); ++s)
                {
                    const auto covered = juce::jmin (end, (double) s + 1.0) - juce::jmax (start, (double) s);

                    // Skips a source pixel that floor or ceil reached but that has zero coverage,
                    // such as one lying exactly on a span boundary.
                    if (covered > 0.0)
                        taps[(size_t) d].push_back ({ s, (float) (covered / ratio) });
                }
            }

            return taps;
        };

        const auto columns = makeTaps (in.width, width);
        const auto rows = makeTaps (in.height, height);

        // Horizontal pass into floats, then the vertical pass.
        std::vector<float> between ((size_t) in.height * (size_t) width * 4);

        for (int y = 0; y < in.height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                float sum[4] = {};

                for (const auto& tap : columns[(size_t) x])
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (tap.index, y));
                    // Channels are averaged as stored, premultiplied, so transparent source pixels
                    // add no colour to edge pixels.
                    sum[0] += tap.weight * (float) p->getAlpha();
                    sum[1] += tap.weight * (float) p->getRed();
                    sum[2] += tap.weight * (float) p->getGreen();
                    sum[3] += tap.weight * (float) p->getBlue();
                }

                // The buffer is row-major with 4 floats per pixel, in the order alpha, red, green,
                // blue.
                std::copy (sum, sum + 4, between.begin() + (std::ptrdiff_t) (((size_t) y * (size_t) width + (size_t) x) * 4));
            }
        }

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                float sum[4] = {};

                for (const auto& tap : rows[(size_t) y])
                    for (size_t c = 0; c < 4; ++c)
                        sum[c] += tap.weight * between[((size_t) tap.index * (size_t) width + (size_t) x) * 4 + c];

                // Rounds to the nearest integer and clamps to 0..255.
                const auto toByte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); };
                const auto alpha = toByte (sum[0]);

                // Premultiplied: no channel may exceed the alpha after rounding.
                reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))
                    ->setARGB (alpha, juce::jmin (alpha, toByte (sum[1])), juce::jmin (alpha, toByte (sum[2])), juce::jmin (alpha, toByte (sum[3])));
            }
        }

        return result;
    }

    /** Lays the text out as for getTextOutlineBounds, whose result inkBox is, and draws it with
        the top-left of its ink at (x, y), in the context's current colour.
    */
    void drawTextAtGlyphTop (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                             juce::Rectangle<float> inkBox, float x, float y)
    {
        juce::GlyphArrangement glyphs;
        // Laid out at the origin exactly as getTextOutlineBounds does, so inkBox's offset from the
        // origin is the same here.
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // Moves every glyph (a count of -1 means all) so that the ink's top-left lands on (x, y).
        glyphs.moveRangeOfGlyphs (0, -1, x - inkBox.getX(), y - inkBox.getY());
        glyphs.draw (g);
    }
}

//==============================================================================
PluginHeaderGeometry computePluginHeaderGeometry (float width, float height, bool hasLogo, bool updateAvailable,
                                                  juce::Rectangle<float> nameBox, juce::Rectangle<float> siteBox)
{
    PluginHeaderGeometry geometry;

    // With a logo, the text starts 8 px right of the height-wide logo square; a zero height leaves
    // the offset at 0.
    geometry.logoOffset = (hasLogo && height > 0.0f) ? height + 8.0f : 0.0f;
    // The name and site ink are stacked with textGap between them and centred vertically. At
    // height 60 with a 23 px name and 8 px site, textTop is (60 - 37) / 2 = 11.5 and siteTop is
    // 11.5 + 23 + 6 = 40.5.
    geometry.textTop = (height - (siteBox.getHeight() + nameBox.getHeight() + textGap)) * 0.5f;
    geometry.siteTop = geometry.textTop + nameBox.getHeight() + textGap;

    if (hasLogo)
        geometry.logoArea = { 0.0f, 0.0f, juce::jmin (width, height), height };

    // A negative ink width is treated as zero.
    const auto siteWidth = juce::jmax (siteBox.getWidth(), 0.0f);
    const auto siteRight = geometry.logoOffset + siteWidth;

    {
        // The site line is padded 6 px sideways and 2 px vertically, then clipped to the
        // component. If clipping inverts it, the hit area stays empty.
        const auto left = juce::jmax (0.0f, geometry.logoOffset - 6.0f);
        const auto right = juce::jmin (width, siteRight + 6.0f);
        const auto top = juce::jmax (0.0f, geometry.siteTop - 2.0f);
        const auto bottom = juce::jmin (height, geometry.siteTop + siteBox.getHeight() + 2.0f);

        if (right >= left && bottom >= top)
            geometry.siteLinkHitArea = juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
    }

    const auto dotX = siteRight + 8.0f;

    // The dot sits 8 px right of the site ink and is placed only when all of it fits inside the
    // width.
    if (updateAvailable && dotX + dotSide <= width)
    {
        // The dot is centred vertically on the site ink.
        const auto dotY = geometry.siteTop + (siteBox.getHeight() - dotSide) * 0.5f;
        geometry.updateDotArea = { dotX, dotY, dotSide, dotSide };

        // A 16 x 16 square centred on the dot, kept at least 2 px clear of the site text.
        const auto left0 = dotX - 6.5f, top0 = dotY - 6.5f;
        // Since dotX is siteRight + 8, left0 is siteRight + 1.5, so left becomes siteRight + 2.
        // The right edge stays at left0 + 16, making the square 15.5 px wide.
        const auto left = juce::jmax (siteRight + 2.0f, left0);
        const auto right = left + juce::jmax (left0 + 16.0f - left, 0.0f);

        const auto clippedLeft = juce::jmax (left, 0.0f), clippedRight = juce::jmin (right, width);
        const auto clippedTop = juce::jmax (top0, 0.0f), clippedBottom = juce::jmin (top0 + 16.0f, height);

        // An area fully clipped away leaves updateDotHitArea empty.
        if (clippedRight >= clippedLeft && clippedBottom >= clippedTop)
            geometry.updateDotHitArea = juce::Rectangle<float>::leftTopRightBottom (clippedLeft, clippedTop, clippedRight, clippedBottom);
    }

    return geometry;
}

juce::Rectangle<float> getTextOutlineBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    return path.getBounds();
}

juce::String readVersionText()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("version_txt", size);

    if (data == nullptr || size <= 0)
        return {};

    // The explicit size means no terminator is needed; trimming drops surrounding whitespace such
    // as a trailing newline.
    return juce::String::fromUTF8 (data, size).trim();
}

//==============================================================================
PluginHeader::PluginHeader()
    : productName ("Vesk1"),
      siteText (SiteAddress::getHost()),
      versionText (readVersionText()),
      siteUrl (SiteAddress::getBaseAddress()),
      nameFont (makeUiFont (32.0f, true)),
      siteFont (makeUiFont (10.0f)),
      nameBox (getTextOutlineBounds (nameFont, productName)),
      siteBox (getTextOutlineBounds (siteFont, siteText))
{
    // The ink boxes in the initialiser list are measured once with fixed fonts, so the geometry
    // needs no layout pass afterwards.
    loadLogo();
}

PluginHeader::~PluginHeader()
{
    stopTimer();
}

void PluginHeader::setUpdateAvailable (bool available)
{
    // Setting the same value again does nothing, so the blink phase is not restarted.
    if (available == updateAvailable)
        return;

    updateAvailable = available;
    // Turning the update on shows the dot at once, and the first timer tick hides it.
    blinkOn = available;    // shown at once

    if (! available)
    {
        dotHovered = false;
        dotPressed = false;
        stopTimer();
    }
    else if (isShowing())
    {
        // When the header is not showing, the timer stays stopped and visibilityChanged starts it
        // once the header appears.
        startTimer (blinkIntervalMs);
    }
    else
    {
        stopTimer();
    }

    repaint();
}

juce::String PluginHeader::getVersionText() const
{
    return versionText;
}

PluginHeaderGeometry PluginHeader::getGeometry() const
{
    return computePluginHeaderGeometry ((float) getWidth(), (float) getHeight(), logoImage.isValid(), updateAvailable,
                                        nameBox, siteBox);
}

juce::Rectangle<float> PluginHeader::getLogoArea() const            { return getGeometry().logoArea; }
juce::Rectangle<float> PluginHeader::getSiteLinkHitArea() const     { return getGeometry().siteLinkHitArea; }
juce::Rectangle<float> PluginHeader::getUpdateDotArea() const       { return getGeometry().updateDotArea; }
juce::Rectangle<float> PluginHeader::getUpdateDotHitArea() const    { return getGeometry().updateDotHitArea; }

bool PluginHeader::isOverUpdateDot (juce::Point<float> position) const
{
    // The dot's hit area counts only while an update is available.
    return updateAvailable && getUpdateDotHitArea().contains (position);
}

//==============================================================================
void PluginHeader::mouseMove (const juce::MouseEvent& e)
{
    const auto geometry = getGeometry();
    const auto overDot = isOverUpdateDot (e.position);
    // The dot wins over the site and the logo, and the tooltip follows the same priority.
    const auto overSite = ! overDot && geometry.siteLinkHitArea.contains (e.position);
    const auto overLogo = ! overDot && geometry.logoArea.contains (e.position);

    if (overDot)
        setTooltip ("An update is ready.");
    else if (overSite)
        setTooltip ("Open " + siteText + ".");
    else if (overLogo)
        setTooltip ("Open the menu.");
    else
        setTooltip ({});

    // A pressed flag survives a move only while the pointer is still on its own target and the
    // left button is down; once cleared here it stays clear until the next mouseDown.
    const auto leftDown = e.mods.isLeftButtonDown();
    const auto newSitePressed = sitePressed && overSite && leftDown;
    const auto newLogoPressed = logoPressed && overLogo && leftDown;
    const auto newDotPressed = dotPressed && overDot && leftDown;

    // Repaints only when some hover or press flag actually changed.
    if (overSite != siteHovered || overLogo != logoHovered || overDot != dotHovered
        || newSitePressed != sitePressed || newLogoPressed != logoPressed || newDotPressed != dotPressed)
    {
        siteHovered = overSite;
        logoHovered = overLogo;
        dotHovered = overDot;
        sitePressed = newSitePressed;
        logoPressed = newLogoPressed;
        dotPressed = newDotPressed;
        repaint();
    }
}

void PluginHeader::mouseExit (const juce::MouseEvent&)
{
    clearPointerState();
    setTooltip ({});
}

void PluginHeader::mouseDown (const juce::MouseEvent& e)
{
    // Right and middle presses are ignored and leave the earlier flags as they were.
    if (! e.mods.isLeftButtonDown())
        return;

    const auto geometry = getGeometry();
    const auto pressedDot = isOverUpdateDot (e.position);
    const auto pressedSite = ! pressedDot && geometry.siteLinkHitArea.contains (e.position);
    // The priority is dot, then site, then logo, so at most one pressed flag is set.
    const auto pressedLogo = ! pressedDot && ! pressedSite && geometry.logoArea.contains (e.position);

    if (pressedDot != dotPressed || pressedSite != sitePressed || pressedLogo != logoPressed)
    {
        dotPressed = pressedDot;
        sitePressed = pressedSite;
        logoPressed = pressedLogo;
        repaint();
    }
}

void PluginHeader::mouseUp (const juce::MouseEvent& e)
{
    // A press that was dragged beyond the threshold clicks nothing.
    const auto notDragged = ! e.mouseWasDraggedSinceMouseDown();
    const auto geometry = getGeometry();

    // A click needs the press and the release on the same target.
    const auto clickDot = notDragged && dotPressed && isOverUpdateDot (e.position);
    const auto clickSite = ! clickDot && notDragged && sitePressed && geometry.siteLinkHitArea.contains (e.position);
    const auto clickLogo = notDragged && logoPressed && geometry.logoArea.contains (e.position);

    // All state is reset before any callback runs, since nothing may be touched after one.
    if (dotPressed || sitePressed || logoPressed)
    {
        dotPressed = sitePressed = logoPressed = false;
        repaint();
    }

    // The callbacks may rebuild the editor around this header: call copies, touch nothing after.
    if (clickDot && onUpdate != nullptr)
    {
        // The copy lives on the stack, so the function object outlives this header if the callback
        // destroys it.
        auto callback = onUpdate;
        callback();
    }
    else if (clickSite)
    {
        BrowserLauncher::openInDefaultBrowser (siteUrl.toString (false));
    }
    else if (clickLogo && onMenu != nullptr)
    {
        auto callback = onMenu;
        callback();
    }
}

void PluginHeader::clearPointerState()
{
    // Repaints only when a flag was set.
    if (siteHovered || sitePressed || logoHovered || logoPressed || dotHovered || dotPressed)
    {
        siteHovered = sitePressed = logoHovered = logoPressed = dotHovered = dotPressed = false;
        repaint();
    }
}

void PluginHeader::visibilityChanged()
{
    // When hidden, the hover and press flags are dropped so none is stale on return, and the
    // blinking stops. When shown again with an update, the timer restarts and blinkOn keeps its
    // phase.
    if (! isShowing())
    {
        clearPointerState();
        stopTimer();
    }
    else if (updateAvailable && ! isTimerRunning())
    {
        startTimer (blinkIntervalMs);
    }
}

juce::MouseCursor PluginHeader::getMouseCursor()
{
    // Shows the pointing hand over any hovered target.
    return (siteHovered || logoHovered || dotHovered) ? juce::MouseCursor::PointingHandCursor
                                                      : juce::MouseCursor::NormalCursor;
}

//==============================================================================
void PluginHeader::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto geometry = getGeometry();

    if (logoImage.isValid())
    {
        // The full-height square at the left edge, shrunk about its centre while pressed.
        const auto side = logoPressed ? h * pressedLogoScale : h;
        // The pressed logo is drawn at 98.5% of the height and centred. At height 60 the side is
        // 59.1 with an offset of 0.45.
        const auto offset = (h - side) * 0.5f;
        const juce::Rectangle<float> square (offset, offset, side, side);

        // The resampled logo matches device pixels: a 60 px header on a 2x display asks for 120
        // px.
        const auto& logo = getLogoForScale (g.getInternalContext().getPhysicalPixelScaleFactor());
        // The centred fit keeps the logo's aspect ratio inside the square.
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                   .getTransformToFit (logo.getBounds().toFloat(), square);

        // Keeps the resampling quality and clip from leaking into the text drawn afterwards.
        juce::Graphics::ScopedSaveState logoState (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (logo, placement);

        if (logoHovered || logoPressed)
        {
            // Washes the logo's opaque pixels with the accent.
            juce::Graphics::ScopedSaveState washState (g);

            // Clips to the logo's alpha so the wash tints only the logo's opaque pixels. It
            // returns false when no clip is left, which skips the fill.
            if (g.reduceClipRegion (logo, placement))
            {
                // The wash is stronger while pressed than while hovered.
                g.setColour (accent.withAlpha ((juce::uint8) (logoPressed ? 0x33 : 0x26)));
                g.fillRect (square);
            }
        }
    }

    const auto textX = geometry.logoOffset;

    g.setColour (nameColour);
    drawTextAtGlyphTop (g, nameFont, productName, nameBox, textX, geometry.textTop);

    // The site text grows more opaque from idle to hovered to pressed.
    const auto siteColour = accent.withAlpha ((juce::uint8) (sitePressed ? 250 : (siteHovered ? 235 : 219)));
    g.setColour (siteColour);
    drawTextAtGlyphTop (g, siteFont, siteText, siteBox, textX, geometry.siteTop);

    // The dot is drawn only in the on phase, and only when the geometry found room for it.
    if (updateAvailable && blinkOn && ! geometry.updateDotArea.isEmpty())
    {
        g.setColour (dotColour);
        g.fillEllipse (geometry.updateDotArea);
    }

    if (siteHovered || sitePressed)
    {
        // The underline runs along the bottom of the site ink box, across the ink width, and is
        // thicker while pressed.
        const auto y = geometry.siteTop + siteBox.getHeight();
        g.setColour (siteColour);
        g.drawLine (textX, y, textX + siteBox.getWidth(), y, sitePressed ? 1.5f : 1.0f);
    }
}

void PluginHeader::resized()
{
    // Every area is computed from the current size when it is needed.
}

//==============================================================================
void PluginHeader::timerCallback()
{
    // The timer stops itself once the update is cleared or the header is hidden, so a leftover
    // timer ends at its next tick.
    if (updateAvailable && isShowing())
    {
        blinkOn = ! blinkOn;
        repaint();
    }
    else
    {
        stopTimer();
    }
}

//==============================================================================
void PluginHeader::loadLogo()
{
    // Every header takes the one decoded image; an invalid result leaves the logo out of the
    // geometry and the painting.
    logoImage = getDecodedLogo();

    if (logoImage.isValid())
        repaint();
}

const juce::Image& PluginHeader::getLogoForScale (float physicalPixelScale)
{
    // Resampled from the full-size image only when the drawn pixel size changes (a new height
    // or display scale), never per repaint; the pressed state reuses it slightly smaller.
    const auto pixels = juce::jmax (1, juce::roundToInt ((float) getHeight() * physicalPixelScale));
    // The longest side maps to the pixel count and the other side keeps the aspect ratio. This is
    // called from paint only when logoImage is valid, so longest is positive.
    const auto longest = juce::jmax (logoImage.getWidth(), logoImage.getHeight());
    const auto width = juce::jmax (1, juce::roundToInt ((float) pixels * (float) logoImage.getWidth() / (float) longest));
    const auto height = juce::jmax (1, juce::roundToInt ((float) pixels * (float) logoImage.getHeight() / (float) longest));

    // For example, the 1500 x 1500 image at height 60 and scale 2 resamples once to 120 x 120. A
    // target equal to the full size reuses logoImage itself.
    if (! scaledLogo.isValid() || scaledLogo.getWidth() != width || scaledLogo.getHeight() != height)
        scaledLogo = (width == logoImage.getWidth() && height == logoImage.getHeight())
                         ? logoImage
                         : resampleByArea (logoImage, width, height);

    return scaledLogo;
}
