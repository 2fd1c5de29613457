/*
 * Paints scrollbars, text buttons, popup menus, combo boxes and sliders in a flat style, using the
 * fixed UiColours palette and the UI font. Button painting is driven by the button's component
 * properties. drawButtonBackground draws the frame and fill from the role colours unless the
 * button is chromeless. drawButtonText then places an icon, the text or both, falling back to the
 * plain text when the icon cannot be drawn. The constructor sets colour ids for the parts that
 * JUCE's own component code colours itself.
 */
#include "ui/lookandfeel/CustomLookAndFeel.h"

#include "ui/lookandfeel/ButtonProperties.h"
#include "ui/lookandfeel/IconSet.h"
#include "ui/lookandfeel/ThemeColours.h"
#include "ui/lookandfeel/UiFont.h"

namespace
{
    juce::Colour withAlphaByte (juce::Colour colour, int alpha)
    {
        return colour.withAlpha (static_cast<juce::uint8> (alpha));
    }

    bool isToggled (const juce::Button& button)
    {
        // A button that does not toggle on click is never treated as toggled, even if its toggle
        // state was set.
        return button.getClickingTogglesState() && button.getToggleState();
    }

    ButtonColours coloursFor (const juce::Button& button, bool highlighted, bool down)
    {
        return buttonColoursForRole (getButtonRole (button), button.isEnabled(), highlighted, down, isToggled (button));
    }

    struct ContentColours
    {
        juce::Colour text, icon;
    };

    /** Text and icon colours: a chromeless button has no frame to show its state, so its text
        and icon light up in the accent instead.
    */
    ContentColours contentColoursFor (const juce::Button& button, juce::Colour roleText, bool chromeless,
                                      bool highlighted, bool down)
    {
        const auto toggled = isToggled (button);

        // When disabled, a chromeless button dims its text as well, while a framed one keeps the
        // role's disabled text colour.
        if (! button.isEnabled())
            return { chromeless ? UiColours::dim : roleText, UiColours::dim };

        // A framed button keeps the role's text colour. Its icon turns accent when toggled or
        // pressed and is white otherwise.
        if (! chromeless)
            return { roleText, (toggled || down) ? UiColours::accent : juce::Colours::white };

        if (down)
            return { withAlphaByte (UiColours::accent, 0xf2), UiColours::accent };

        if (highlighted)
            return { withAlphaByte (UiColours::accent, 0xd6), UiColours::accent };

        // At rest, a chromeless button's text is partly transparent white, and only its icon shows
        // the toggle.
        return { withAlphaByte (juce::Colours::white, 0xb8), toggled ? UiColours::accent : juce::Colours::white };
    }

    juce::PathStrokeType lineStroke()
    {
        // Butt caps end each line exactly at its end points, and mitred joins give the combo arrow
        // a pointed tip.
        return { 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }
}

CustomLookAndFeel::CustomLookAndFeel()
{
    // Colour ids read by JUCE's stock code for parts not drawn in this class, such as the combo
    // box label's text.
    setColour (juce::ResizableWindow::backgroundColourId, UiColours::background);
    setColour (juce::ComboBox::backgroundColourId, UiColours::surface);
    setColour (juce::ComboBox::outlineColourId, UiColours::border);
    setColour (juce::ComboBox::textColourId, withAlphaByte (juce::Colours::white, 0xe6));
    setColour (juce::ComboBox::arrowColourId, UiColours::accent);
    setColour (juce::PopupMenu::backgroundColourId, UiColours::surface);
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, UiColours::border);
    setColour (juce::PopupMenu::highlightedTextColourId, UiColours::accent);
}

//==============================================================================
void CustomLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool isMouseOver, bool isMouseDown)
{
    g.setColour (withAlphaByte (UiColours::background, 0x2e));
    g.fillRect (x, y, width, height);

    // A thumb under one pixel is not drawn, though the track behind it is still filled.
    if (thumbSize < 1)
        return;

    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    // The thumb is inset 1 px on each side. For example, a 10 px thumb becomes 8 px, and one of 1
    // or 2 px collapses to 0 instead of going negative.
    const juce::Rectangle<float> inset ((float) thumb.getX() + 1.0f, (float) thumb.getY() + 1.0f,
                                        (float) juce::jmax (0, thumb.getWidth() - 2),
                                        (float) juce::jmax (0, thumb.getHeight() - 2));

    // The thumb grows more opaque from rest to hover to press.
    g.setColour (withAlphaByte (UiColours::accent, isMouseDown ? 0x99 : (isMouseOver ? 0x80 : 0x66)));
    g.fillRect (inset);
    g.setColour (UiColours::border);
    g.drawRect (inset, 1.0f);
}

//==============================================================================
void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto buttonColours = coloursFor (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // A chromeless button gets no background at all. Its state is shown only by the text and icon
    // colours in drawButtonText.
    if (isButtonIconChromeless (button))
        return;

    // The frame sits 1 px inside the bounds, so the 1 px outline is not cut off at the edges.
    const juce::Rectangle<float> r (1.0f, 1.0f,
                                    (float) juce::jmax (0, button.getWidth() - 2),
                                    (float) juce::jmax (0, button.getHeight() - 2));

    // A fill that is all but transparent is skipped, such as the standard role's transparentBlack
    // at rest.
    if ((float) buttonColours.fill.getAlpha() / 255.0f > 0.001f)
    {
        g.setColour (buttonColours.fill);
        g.fillRect (r);
    }

    g.setColour (buttonColours.outline);
    g.drawRect (r, 1.0f);
}

void CustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto text = button.getButtonText();
    const auto name = getButtonIconName (button);

    // There is nothing to draw: no text and no icon name.
    if (text.isEmpty() && name.isEmpty())
        return;

    const auto buttonColours = coloursFor (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // True for any button set up with setButtonIcon.
    const auto iconOnly = getButtonBoolProperty (button, getButtonIconOnlyId(), false);
    const auto chromeless = isButtonIconChromeless (button);
    const auto iconSize = getButtonIconSize (button);
    const auto content = contentColoursFor (button, buttonColours.text, chromeless,
                                            shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto font = makeUiFont (13.0f);
    g.setFont (font);
    g.setColour (content.text);

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // The content box is the button less 3 px on each side. Icons and the icon-and-text group are
    // centred in it.
    const auto contentW = (float) juce::jmax (0, width - 6);
    const auto contentH = (float) juce::jmax (0, height - 6);

    const auto drawCentredIcon = [&]
    {
        // The icon is square: iconSize, but no larger than the content box's shorter side and
        // never below 2 px. For example, a 30 x 24 button with size 12 has content 24 x 18, so the
        // icon is 12 px at (9, 6).
        const auto side = juce::jmax (2.0f, juce::jmin (juce::jmin (contentW, contentH), iconSize));
        return drawIcon (g, name, { 3.0f + (contentW - side) * 0.5f, 3.0f + (contentH - side) * 0.5f, side, side }, content.icon);
    };

    const auto drawWholeButtonText = [&]
    {
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
    };

    if (iconOnly)
    {
        // When drawIcon returns false, control falls through to drawing the text instead.
        if (name.isNotEmpty() && drawCentredIcon())
            return;

        if (text.isNotEmpty())
            drawWholeButtonText();

        return;
    }

    // With no icon, the text is centred across the whole button, not the inset content box.
    if (name.isEmpty())
    {
        drawWholeButtonText();
        return;
    }

    // A named icon on a button that is not icon-only and has no text. Here nothing else is drawn
    // if drawIcon returns false.
    if (text.isEmpty())
    {
        drawCentredIcon();
        return;
    }

    // Icon and text side by side, centred together as one group with a 4 px gap.
    constexpr float gap = 4.0f;
    const auto beforeText = getButtonBoolProperty (button, getButtonIconBeforeTextId(), true);
    // Beside text the icon keeps 3 px more margin above and below. For example, a 28 px high
    // button has contentH 22, so the icon is at most 16 px.
    const auto iconSide = juce::jmax (2.0f, juce::jmin (contentH - 6.0f, iconSize));

    // When the icon and gap fill the whole width there is no room for text, so the icon alone is
    // tried first.
    if (iconSide + gap >= contentW)
    {
        if (! drawCentredIcon())
            drawWholeButtonText();

        return;
    }

    const auto textW = measureTextWidth (font, text);
    // The text is given at least 8 px, even where that makes the group wider than the content box.
    const auto available = juce::jmax (8.0f, contentW - iconSide - gap);
    const auto visibleTextW = juce::jmin (available, textW);
    const auto groupW = visibleTextW + gap + iconSide;
    // For example, a 100 x 28 button with a 12 px icon and 40 px of text has contentW 94 and a
    // group of 56. That gives x0 = 3 + 47 - 28 = 22, so an icon before the text sits at 22 and the
    // text at 38.
    const auto x0 = 3.0f + contentW * 0.5f - groupW * 0.5f;
    const auto iconY = 3.0f + contentH * 0.5f - iconSide * 0.5f;

    const auto iconX = beforeText ? x0 : x0 + visibleTextW + gap;
    const auto textX = beforeText ? x0 + iconSide + gap : x0;

    // The box runs the full available width from textX. Text too wide for it is squeezed to as
    // little as 90% width on one line, and cut after that.
    const juce::Rectangle<int> textBox (juce::roundToInt (textX), 3, juce::roundToInt (available), juce::roundToInt (contentH));

    // The icon is drawn first. If drawIcon returns false, the whole text is centred on the button
    // instead of being placed in the group.
    if (! drawIcon (g, name, { iconX, iconY, iconSide, iconSide }, content.icon))
    {
        drawWholeButtonText();
        return;
    }

    g.drawFittedText (text, textBox, juce::Justification::centredLeft, 1, 0.9f);
}

//==============================================================================
void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (UiColours::surface);
    g.setColour (UiColours::border);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

void CustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool, bool,
                                           const juce::String& text, const juce::String&,
                                           const juce::Drawable*, const juce::Colour*)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = juce::jmax (0, area.getHeight());

    if (isSeparator)
    {
        // The separator is a 1 px line across the middle, inset 5 px on each side. For example, h
        // = 9 gives offset 4, and jmin keeps it inside the item.
        const auto offset = juce::jmin (h, juce::roundToInt ((float) h * 0.5f - 0.5f));
        g.setColour (UiColours::border);
        g.fillRect (x + 5, y + offset, juce::jmax (0, w - 10), juce::jmin (1, h - offset));
        return;
    }

    // Only an active item shows a highlight. An inactive one stays dim even under the pointer.
    if (isActive && isHighlighted)
    {
        g.setColour (UiColours::border);
        g.fillRect (x + 1, y, juce::jmax (0, w - 2), h);
        g.setColour (UiColours::accent);
    }
    else if (isActive)
    {
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (withAlphaByte (juce::Colours::white, 0x4c));
    }

    g.setFont (makeUiFont (14.0f));
    // The text starts 11 px in and is w - 22 wide, never negative, so it keeps clear of the right
    // side.
    g.drawText (text, x + 11, y, juce::jmax (0, juce::jmax (0, w - 2) - 20), h, juce::Justification::centredLeft, true);
}

//==============================================================================
void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                      int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto enabled = box.isEnabled();

    // Only an outline and the arrow are drawn here, with no fill inside the box.
    g.setColour (enabled ? UiColours::border : UiColours::border.darker (0.3f));
    g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (0, width - 2), (float) juce::jmax (0, height - 2)), 1.0f);

    const auto bx = (float) buttonX;
    const auto bw = (float) buttonW;
    // The arrow is a chevron spanning the middle 40% of the button's width. Its ends sit 2 px
    // above the button's vertical centre and its tip 5 px lower.
    const auto yc = (float) buttonY + (float) buttonH * 0.5f - 2.0f;

    juce::Path arrow;
    arrow.startNewSubPath (bx + 0.3f * bw, yc);
    arrow.lineTo (bx + 0.5f * bw, yc + 5.0f);
    arrow.lineTo (bx + bw - 0.3f * bw, yc);

    g.setColour (enabled ? withAlphaByte (UiColours::accent, 0xcc) : UiColours::dim);
    g.strokePath (arrow, lineStroke());
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFont (13.0f);
}

//==============================================================================
void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only the two plain linear styles are drawn here; any other style goes to LookAndFeel_V4.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto enabled = slider.isEnabled();
    const auto track = withAlphaByte (UiColours::border, enabled ? 0x99 : 0x4c);
    const auto value = enabled ? withAlphaByte (UiColours::accent, 0xcc) : UiColours::dim;
    const auto thumb = enabled ? UiColours::accent : UiColours::dim;

    const auto left = (float) x + 2.0f;
    const auto top = (float) y + 2.0f;
    const auto w = (float) juce::jmax (width - 4, 0);
    const auto h = (float) juce::jmax (height - 4, 0);
    constexpr float thickness = 2.0f;

    if (style == juce::Slider::LinearHorizontal)
    {
        const auto yc = top + h * 0.5f;
        // sliderPos is clamped to the track so the thumb never leaves it. The value line runs from
        // the left end to the thumb.
        const auto p = juce::jlimit (left, left + w, sliderPos);

        g.setColour (track);
        g.drawLine (left, yc, left + w, yc, thickness);
        g.setColour (value);
        g.drawLine (left, yc, p, yc, thickness);
        g.setColour (thumb);
        g.fillEllipse (p - 4.0f, yc - 4.0f, 8.0f, 8.0f);
    }
    else
    {
        const auto xc = left + w * 0.5f;
        const auto bottom = top + h;
        // A vertical slider fills from the bottom up to the thumb.
        const auto p = juce::jlimit (top, bottom, sliderPos);

        g.setColour (track);
        g.drawLine (xc, bottom, xc, top, thickness);
        g.setColour (value);
        g.drawLine (xc, bottom, xc, p, thickness);
        g.setColour (thumb);
        g.fillEllipse (xc - 4.0f, p - 4.0f, 8.0f, 8.0f);
    }
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // The arc sits 4 px in from the bounds, and 2 px below the centre of a square slider.
    const auto w = (float) juce::jmax (width - 8, 0);
    // For example, a 60 x 60 slider gives w 52 and h 56, so the centre is at y + 32 and the radius
    // is 25, still set by the width.
    const auto h = (float) (juce::jmax (height - 8, 0) + 4);
    const auto cx = (float) x + 4.0f + w * 0.5f;
    const auto cy = (float) y + 4.0f + h * 0.5f;
    // One pixel less than half the shorter side, leaving room for half of the 2 px stroke.
    const auto radius = juce::jmin (w, h) * 0.5f - 1.0f;
    const auto enabled = slider.isEnabled();

    juce::Path background;
    background.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (withAlphaByte (UiColours::border, enabled ? 0x80 : 0x4c));
    g.strokePath (background, lineStroke());

    // A disabled slider shows only the dimmed track, with no value arc.
    if (! enabled)
        return;

    // For example, a start of -2, an end of 2 and a position of 0.25 give an angle of -1.
    const auto valueAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    juce::Path value;
    value.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, valueAngle, true);
    g.setColour (UiColours::accent);
    g.strokePath (value, lineStroke());
}
