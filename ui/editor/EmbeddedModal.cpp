/*
 * Implements the in-window dialog. show and update copy a ModalSpec and rebuild the title and
 * message texts, the buttons and the optional content from it; resized then asks
 * computeModalLayout for every rectangle, and paint draws the scrim, panel, header band and option
 * rows from those. Every ending except close goes through finish: it takes the stored callback
 * out, hides the dialog, deletes the buttons and content, reports the visibility change, and only
 * then calls the callback, so that callback may open the dialog again. Option-row clicks change
 * spec.selectedOption and call the spec's onOptionSelected; Escape and Return map to the cancel
 * and default result ids.
 */
#include "ui/editor/EmbeddedModal.h"

#include "ui/editor/ModalLayout.h"
#include "ui/lookandfeel/ThemeColours.h"

#include <algorithm>

namespace
{
    // The Identifier is built on its first use. buildButtons tags buttons under this key with
    // "primary" or "destructive".
    const juce::Identifier& getButtonRoleId()
    {
        static const juce::Identifier id { "buttonRole" };
        return id;
    }

    void setUpLabel (juce::Label& label, juce::Colour textColour)
    {
        label.setJustificationType (juce::Justification::centredLeft);
        // The labels take no clicks, so a click over the title or message reaches the dialog's own
        // mouseDown and its option-row hit test.
        label.setInterceptsMouseClicks (false, false);
        label.setEditable (false, false, false);
        label.setBorderSize (juce::BorderSize<int> (0));
        label.setColour (juce::Label::textColourId, textColour);
    }

    bool hasButtonWithId (const ModalSpec& spec, int id)
    {
        return std::any_of (spec.buttons.begin(), spec.buttons.end(), [id] (const ModalButton& b) { return b.id == id; });
    }
}

EmbeddedModal::EmbeddedModal()
{
    // The dialog takes clicks for itself and its children, and that is what keeps clicks from
    // reaching the editor beneath it.
    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setOpaque (false);

    setUpLabel (titleLabel, getThemeColours().text);
    setUpLabel (messageLabel, juce::Colour (0xccffffff));
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);

    // It starts hidden; only show makes it visible.
    setVisible (false);
}

// Destroying the dialog calls neither the finish callback nor onVisibilityChanged.
EmbeddedModal::~EmbeddedModal() = default;

//==============================================================================
void EmbeddedModal::takeSpec (const ModalSpec& newSpec, FinishCallback onFinished)
{
    // Cleared before the spec is replaced, so the old page's row rectangles are neither hit-tested
    // nor painted before resized computes the new ones.
    optionRowBounds.clear();
    spec = newSpec;
    onFinish = std::move (onFinished);

    applySpecTexts();
    buildButtons();
    buildContent();
}

void EmbeddedModal::show (const ModalSpec& newSpec, FinishCallback onFinished)
{
    // close drops the old callback without calling it and reports false before this show reports
    // true.
    if (isVisible())
        close();

    takeSpec (newSpec, std::move (onFinished));

    setVisible (true);
    toFront (true);
    notifyVisibility (true);
    // Called explicitly: the dialog covers the editor and keeps its size, so a bounds change
    // cannot trigger resized, and without this call the new page would keep the old layout.
    resized();

    // Only a dialog on screen can take the focus (an editor not yet on the desktop cannot).
    if (isShowing())
        grabKeyboardFocus();
}

void EmbeddedModal::update (const ModalSpec& newSpec, FinishCallback onFinished)
{
    // Usually called from inside one of the old page's callbacks: the dialog copies a callback
    // before calling it, so replacing the ModalSpec here is safe.
    takeSpec (newSpec, std::move (onFinished));

    resized();
    repaint();

    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // A direct child, such as a control in the content row, keeps the focus; otherwise the dialog
    // takes it so that Escape and Return reach keyPressed.
    if ((focused == nullptr || focused->getParentComponent() != this) && isShowing())
        grabKeyboardFocus();
}

void EmbeddedModal::close()
{
    // Closing a hidden dialog does nothing, so no second false is reported.
    if (! isVisible())
        return;

    onFinish = nullptr;
    setVisible (false);
    clearContent();
    notifyVisibility (false);
}

void EmbeddedModal::finish (int resultId)
{
    // A second finish, from another key or click, is ignored once the dialog is hidden.
    if (! isVisible())
        return;

    // Taken out first: the callback may show the dialog again with a new one.
    auto callback = std::exchange (onFinish, nullptr);

    setVisible (false);
    clearContent();
    notifyVisibility (false);

    if (callback != nullptr)
        callback (resultId);
}

void EmbeddedModal::cancel()
{
    finish (getCancelResultId());
}

int EmbeddedModal::getDefaultResultId() const
{
    // Example: the buttons have ids 1 and 2 and defaultButtonId is 5, so the result is 2, the last
    // button's id; with no buttons it is 0.
    if (hasButtonWithId (spec, spec.defaultButtonId))
        return spec.defaultButtonId;

    return spec.buttons.isEmpty() ? 0 : spec.buttons.getLast().id;
}

int EmbeddedModal::getCancelResultId() const
{
    // Without a matching cancel button, Escape gives the same id as Return.
    return hasButtonWithId (spec, spec.cancelButtonId) ? spec.cancelButtonId : getDefaultResultId();
}

//==============================================================================
void EmbeddedModal::mouseMove (const juce::MouseEvent& e)
{
    // Uses the same hit areas as mouseDown, so the hand cursor appears exactly where a click would
    // select a row.
    const auto overRow = std::any_of (optionRowBounds.begin(), optionRowBounds.end(),
                                      [p = e.getPosition()] (juce::Rectangle<int> row) { return getOptionRowHitArea (row).contains (p); });

    setMouseCursor (overRow ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void EmbeddedModal::mouseDown (const juce::MouseEvent& e)
{
    // Clicks anywhere else, the dimmed area included, do nothing: only the buttons, Escape and
    // Return end the dialog.
    if (! e.mods.isLeftButtonDown())
        return;

    for (int index = 0; index < optionRowBounds.size(); ++index)
    {
        if (! getOptionRowHitArea (optionRowBounds.getReference (index)).contains (e.getPosition()))
            continue;

        // Clicking the row already selected neither repaints nor calls onOptionSelected.
        if (index == spec.selectedOption)
            return;

        spec.selectedOption = index;
        repaint();

        // The callback usually replaces the ModalSpec that holds it (the owner switches pages through
        // update): call a copy, and touch nothing afterwards.
        if (auto callback = spec.onOptionSelected)
            callback (index);

        return;
    }
}

void EmbeddedModal::paint (juce::Graphics& g)
{
    const auto& colours = getThemeColours();

    // The scrim covers the whole dialog and dims the editor; the panel is drawn only once resized
    // has laid one out.
    g.fillAll (colours.modalScrim);

    if (panelBounds.isEmpty())
        return;

    g.setColour (colours.panelBackground);
    g.fillRect (panelBounds);

    if (! headerBounds.isEmpty())
    {
        g.setColour (colours.headerBackground);
        g.fillRect (headerBounds);
    }

    g.setColour (colours.outline);
    g.drawRect (panelBounds.toFloat(), 1.0f);

    if (! headerBounds.isEmpty())
    {
        const auto y = (float) headerBounds.getBottom();
        g.drawLine ((float) panelBounds.getX() + 1.0f, y, (float) panelBounds.getRight() - 1.0f, y, 1.0f);
    }

    g.setFont (getModalOptionFont());

    // Bounded by both arrays, since the layout's row count may differ from spec.optionRows.
    for (int index = 0; index < optionRowBounds.size() && index < spec.optionRows.size(); ++index)
    {
        // The selection shows only in the text colour.
        g.setColour (index == spec.selectedOption ? colours.text : colours.textMuted);
        g.drawText (spec.optionRows[index], optionRowBounds.getReference (index), juce::Justification::centred, false);
    }
}

bool EmbeddedModal::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // With a modifier held, the key belongs to the editor's shortcuts.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        // Returning false lets the key go on to the parent, where the editor's shortcuts handle
        // it.
        if (! spec.escapeCancels)
            return false;

        cancel();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (! spec.returnSubmits)
            return false;

        finish (getDefaultResultId());
        return true;
    }

    return false;
}

void EmbeddedModal::resized()
{
    // Before the parent sets the bounds the size is zero, and no layout is computed.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Whether content exists decides whether the layout keeps room for a content row.
    const auto layout = computeModalLayout (spec, content != nullptr, getWidth(), getHeight());

    panelBounds = layout.panel;
    headerBounds = layout.header;
    optionRowBounds = layout.optionRows;

    // A label repaints only when its font really changes.
    titleLabel.setFont (getModalTitleFont());
    messageLabel.setFont (getModalBodyFont());

    titleLabel.setBounds (layout.titleArea);
    titleLabel.setVisible (layout.titleVisible);

    // The label shows the layout's fitted text; spec.message keeps the full text for the next
    // resize.
    messageLabel.setText (layout.fittedMessage, juce::dontSendNotification);
    messageLabel.setBounds (layout.messageArea);
    messageLabel.setVisible (layout.messageVisible);

    if (content != nullptr)
        content->setBounds (layout.contentArea);   // stays visible even at height 0

    // Buttons and layout rectangles are paired by index, in spec.buttons order.
    for (int i = 0; i < buttonComponents.size() && i < layout.buttons.size(); ++i)
        buttonComponents.getUnchecked (i)->setBounds (layout.buttons.getReference (i));
}

//==============================================================================
void EmbeddedModal::applySpecTexts()
{
    titleLabel.setText (spec.title, juce::dontSendNotification);
    messageLabel.setText (spec.message, juce::dontSendNotification);
}

void EmbeddedModal::buildButtons()
{
    buttonComponents.clear();

    // An explicit primary wins over destructive, and the default button is styled primary only
    // when no button is marked primary. Example: OK (id 1) and Cancel (id 2), neither primary,
    // default 1, so OK gets "primary".
    const auto anyPrimary = std::any_of (spec.buttons.begin(), spec.buttons.end(), [] (const ModalButton& b) { return b.primary; });

    for (const auto& entry : spec.buttons)
    {
        auto* button = buttonComponents.add (std::make_unique<LeftOnlyTextButton> (entry.text));
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

        if (entry.primary)
            button->getProperties().set (getButtonRoleId(), "primary");
        else if (entry.destructive)
            button->getProperties().set (getButtonRoleId(), "destructive");
        else if (! anyPrimary && entry.id == spec.defaultButtonId)
            button->getProperties().set (getButtonRoleId(), "primary");

        button->onClick = [this, resultId = entry.id]
        {
            // finish deletes this button and with it this very function object: everything it
            // needs is taken out of the capture first, and nothing is touched after the call.
            auto& dialog = *this;
            const auto id = resultId;
            dialog.finish (id);
        };

        addAndMakeVisible (button);
    }
}

void EmbeddedModal::buildContent()
{
    // The old content is deleted before the factory runs; a factory that returns null leaves no
    // content row.
    content.reset();

    if (spec.createContent == nullptr)
        return;

    if (auto made = spec.createContent())
    {
        content = std::move (made);
        addAndMakeVisible (*content);
    }
}

void EmbeddedModal::clearContent()
{
    content.reset();
    // Deletes the button whose click called finish; LeftOnlyTextButton::mouseUp touches nothing of
    // itself after the click for this reason.
    buttonComponents.clear();
    optionRowBounds.clear();
}

void EmbeddedModal::notifyVisibility (bool isShown)
{
    // Copied first, so the callback may replace onVisibilityChanged while it runs.
    if (auto callback = onVisibilityChanged)
        callback (isShown);
}
