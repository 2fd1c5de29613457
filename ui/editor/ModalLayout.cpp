/*
 * Computes every rectangle of a centred dialog panel from a page spec and the dialog size, without
 * touching any component. computeModalLayout first fixes the panel size from the measured title,
 * message and content height. It then places the bands from the top down: a header with the title
 * and right-aligned option rows, then the wrapped message, then the content row. The button row is
 * anchored to the bottom margin, so the message and then the content shrink when the panel is
 * capped. The two helpers place the option rows and the buttons once the header and button row are
 * known.
 */
#include "ui/editor/ModalLayout.h"

#include "ui/editor/TextMeasure.h"
#include "ui/lookandfeel/UiFont.h"

#include <numeric>

namespace
{
    constexpr int margin = 16;              // panel padding, gaps between the bands
    constexpr int minimumHeaderHeight = 36;
    constexpr int minimumPanelHeight = 200;
    constexpr int buttonHeight = 28;
    constexpr int buttonGap = 8;
    constexpr int contentGap = 8;           // between the message and the content row
    constexpr int optionGap = 16;

    /** Option rows right-aligned in the header band; returns their rectangles. */
    juce::Array<juce::Rectangle<int>> layOutOptionRows (const juce::StringArray& rows, juce::Rectangle<int> header)
    {
        const auto font = getModalOptionFont();
        juce::Array<int> widths;

        for (const auto& row : rows)
            widths.add (juce::roundToInt (measureTextWidth (font, row)));

        // Only called with at least one row, so there is one gap fewer than rows. For example,
        // rows 40 and 60 px wide give 40 + 60 + 16 = 116, and the first row starts 116 + 16 px
        // left of the header's right edge.
        const auto total = std::accumulate (widths.begin(), widths.end(), 0) + optionGap * (widths.size() - 1);
        auto x = header.getRight() - margin - total;

        juce::Array<juce::Rectangle<int>> bounds;

        for (const auto w : widths)
        {
            // Each row takes the full height of the header band, so its hit area covers the band
            // vertically.
            bounds.add ({ x, header.getY(), w, header.getHeight() });
            x += w + optionGap;
        }

        return bounds;
    }

    /** The button row, right-aligned in the content width; all buttons get one width when
        their own widths do not fit.
    */
    juce::Array<juce::Rectangle<int>> layOutButtons (const juce::Array<ModalButton>& buttons,
                                                     int contentX, int contentWidth, int top, int panelRight)
    {
        const auto n = buttons.size();
        juce::Array<juce::Rectangle<int>> bounds;

        if (n <= 0)
            return bounds;

        const auto font = getModalButtonFont();
        juce::Array<int> widths;

        for (const auto& button : buttons)
            widths.add (juce::jlimit (64, 160, juce::roundToInt (measureTextWidth (font, button.text)) + 24));

        // A lambda rather than a value, so the right-alignment below sees the widths after any
        // fill.
        const auto rowWidth = [&] { return std::accumulate (widths.begin(), widths.end(), 0) + buttonGap * (n - 1); };

        if (rowWidth() > contentWidth)
        {
            // The content width less the gaps is shared evenly, with at least 1 px each; for 3
            // buttons in 200 px that is (200 - 16) / 3 = 61. The inner jmax keeps the quotient at
            // least 1 when the gaps alone exceed the width.
            const auto shared = juce::jmax (1, juce::jmax (n, contentWidth - buttonGap * (n - 1)) / n);
            widths.fill (shared);
        }

        // Leftover space goes to the left, which right-aligns the row; a row still wider than the
        // content starts at contentX.
        auto x = contentX + juce::jmax (0, contentWidth - rowWidth());

        for (const auto w : widths)
        {
            // A row too long for the panel is cut at its right edge; buttons past it get no width.
            bounds.add ({ x, top, juce::jmax (0, juce::jmin (w, panelRight - x)), buttonHeight });
            x += w + buttonGap;
        }

        return bounds;
    }
}

// These are the fonts the layout measures the title, message, option rows and buttons with.
juce::Font getModalTitleFont()  { return makeUiFont (14.0f, true); }
juce::Font getModalBodyFont()   { return makeUiFont (12.0f); }
juce::Font getModalOptionFont() { return makeUiFont (11.0f, true); }
juce::Font getModalButtonFont() { return makeUiFont (13.0f); }

juce::Rectangle<int> getOptionRowHitArea (juce::Rectangle<int> row)
{
    // Adds 8 px on each side and leaves the height unchanged.
    return row.expanded (8, 0);
}

ModalLayout computeModalLayout (const ModalSpec& spec, bool hasContent, int width, int height)
{
    jassert (width > 0 && height > 0);

    ModalLayout layout;

    // The dialog width less both margins, never below 120 and never above 560. A 400 px dialog
    // gives 368, while a 100 px dialog still gives 120, which is wider than the dialog itself.
    const auto available = juce::jmax (width - 2 * margin, 120);
    const auto panelWidth = juce::jmin (available, 560);
    const auto contentWidth = panelWidth - 2 * margin;
    const auto maxPanelHeight = juce::jmax (height - 2 * margin, 120);
    // Both texts are measured at the content width, so their heights match the wrapping used for
    // the message below.
    const auto contentHeight = juce::jmax (0, spec.contentHeight);   // a negative request reserves nothing

    const auto titleHeight = spec.title.isNotEmpty() ? measureTextHeight (spec.title, getModalTitleFont(), contentWidth) : 0;
    const auto messageHeight = spec.message.isNotEmpty() ? measureTextHeight (spec.message, getModalBodyFont(), contentWidth) : 0;

    // A header exists with a title or with option rows, and a body exists with a message or a
    // content component.
    const auto hasHeader = titleHeight > 0 || ! spec.optionRows.isEmpty();
    const auto hasBody = messageHeight > 0 || hasContent;
    // At least 36 px, otherwise the title height plus 8; a 40 px title gives 48.
    const auto headerHeight = hasHeader ? juce::jmax (minimumHeaderHeight, titleHeight + 8) : 0;

    // The body's needed height: the header, a margin above the body, the message, and the content
    // plus a gap when both are present. For example, a needed height of 100 becomes 100 + 16 + 28
    // + 16 = 160, which the panel minimum raises to 200 and maxPanelHeight may then cut.
    const auto needed = headerHeight
                      + (hasBody ? margin : 0)
                      + juce::jmax (0, messageHeight)
                      + (hasContent ? contentHeight + (messageHeight > 0 ? contentGap : 0) : 0);

    // Below the body: a gap, the button row and the bottom margin.
    const auto panelHeight = juce::jmin (maxPanelHeight, juce::jmax (minimumPanelHeight, needed + margin + buttonHeight + margin));

    // The panel is centred with integer halves, so it can start at a negative position when it is
    // wider or taller than the dialog.
    layout.panel = { width / 2 - panelWidth / 2, height / 2 - panelHeight / 2, panelWidth, panelHeight };

    const auto panelX = layout.panel.getX();
    const auto panelY = layout.panel.getY();
    const auto contentX = panelX + margin;

    auto y = panelY;

    if (hasHeader)
    {
        layout.header = { panelX, panelY, panelWidth, headerHeight };
        layout.titleArea = { contentX, panelY, juce::jmax (0, panelWidth - 2 * margin), headerHeight };

        if (! spec.optionRows.isEmpty())
        {
            layout.optionRows = layOutOptionRows (spec.optionRows, layout.header);
            // The title ends where the first option row begins; wide rows can squeeze it to zero
            // width.
            layout.titleArea.setWidth (juce::jmax (0, layout.optionRows.getFirst().getX() - contentX));
        }

        layout.titleVisible = titleHeight > 0;
        y += headerHeight;
    }

    if (hasBody)
        y += margin;

    // The button row sits a margin above the panel bottom whatever the body holds, and the body
    // must end a margin above it.
    const auto buttonTop = panelY + panelHeight - (margin + buttonHeight);
    const auto bodyBottom = buttonTop - margin;

    if (messageHeight > 0)
    {
        // The content row's full height and gap are reserved first, so the message gives way
        // before the content. For example, 80 px left with 60 px of content and the 8 px gap
        // leaves the message 12 px.
        const auto space = bodyBottom - y - (hasContent ? contentHeight + contentGap : 0);
        const auto fittedHeight = juce::jmin (juce::jmax (0, space), messageHeight);

        layout.fittedMessage = fitTextWithEllipsis (spec.message, getModalBodyFont(), contentWidth, fittedHeight);
        layout.messageArea = { contentX, y, contentWidth, fittedHeight };
        // A message squeezed to zero height is marked invisible rather than drawn empty.
        layout.messageVisible = fittedHeight > 0;
        y += fittedHeight;
    }

    if (hasContent)
    {
        if (messageHeight > 0)
            y += contentGap;

        // The content gets whatever remains down to bodyBottom, up to its requested height and
        // never negative.
        layout.contentArea = { contentX, y, contentWidth, juce::jmin (juce::jmax (0, bodyBottom - y), contentHeight) };
    }

    // The panel's right edge is passed so buttons that spill past it are clipped.
    layout.buttons = layOutButtons (spec.buttons, contentX, contentWidth, buttonTop, panelX + panelWidth);
    return layout;
}
