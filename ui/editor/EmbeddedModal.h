#pragma once

#include "ui/editor/LeftOnlyTextButton.h"
#include "ui/editor/ModalSpec.h"

/** The editor's in-window dialog: a child that covers the whole editor, dims it and shows a
    centred panel with a header band (title, option rows), a message, an optional content row
    and a row of buttons. It opens no window and runs no modal loop: it blocks the editor only by
    covering it and taking every click over it, and it takes the keyboard focus while shown.

    The owner describes a page in a ModalSpec and calls show while the dialog is hidden, update
    while it is open. A button, Escape or Return hides the dialog and then calls the finish
    callback with a result id; the callback runs last, so it may show the dialog again.

    Owns its buttons, labels and content component; nothing else keeps pointers to them. Uses
    the look-and-feel of its parent. Message thread only.
*/
class EmbeddedModal : public juce::Component
{
public:
    using FinishCallback = std::function<void (int resultId)>;

    EmbeddedModal();
    ~EmbeddedModal() override;

    /** Opens the dialog with this content; an open dialog is closed first (its callback dropped). */
    void show (const ModalSpec& newSpec, FinishCallback onFinished);

    /** Replaces the content of the open dialog in place: the buttons and the content component
        are made again, the visibility is kept, and a focused direct child keeps the focus.
    */
    void update (const ModalSpec& newSpec, FinishCallback onFinished);

    /** Hides the dialog without calling the finish callback. */
    void close();

    /** Hides the dialog, deletes its buttons and content, then calls the finish callback with the
        id. Called from a button's own click, so callers touch nothing of theirs afterwards.
    */
    void finish (int resultId);

    /** finish with getCancelResultId. */
    void cancel();

    /** The id Return produces: the default button's when a button has it, else the last button's,
        else 0.
    */
    int getDefaultResultId() const;

    /** The id Escape produces: the cancel button's when a button has it, else getDefaultResultId. */
    int getCancelResultId() const;

    /** The content shown, or last shown. */
    const ModalSpec& getSpec() const noexcept                               { return spec; }

    const juce::OwnedArray<LeftOnlyTextButton>& getButtons() const noexcept { return buttonComponents; }
    juce::Component* getContent() const noexcept                            { return content.get(); }
    const juce::Label& getTitleLabel() const noexcept                       { return titleLabel; }
    const juce::Label& getMessageLabel() const noexcept                     { return messageLabel; }
    juce::Rectangle<int> getPanelBounds() const noexcept                    { return panelBounds; }
    juce::Rectangle<int> getHeaderBounds() const noexcept                   { return headerBounds; }
    const juce::Array<juce::Rectangle<int>>& getOptionRowBounds() const noexcept { return optionRowBounds; }

    /** Called with true after the dialog is shown and with false after it is hidden. */
    std::function<void (bool isShown)> onVisibilityChanged;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    /** Takes the spec and its callback, and rebuilds texts, buttons and content from them. */
    void takeSpec (const ModalSpec& newSpec, FinishCallback onFinished);
    void applySpecTexts();
    void buildButtons();
    void buildContent();
    void clearContent();
    void notifyVisibility (bool isShown);

    ModalSpec spec;
    FinishCallback onFinish;
    juce::OwnedArray<LeftOnlyTextButton> buttonComponents;
    juce::Label titleLabel;
    juce::Label messageLabel;
    std::unique_ptr<juce::Component> content;
    juce::Rectangle<int> panelBounds;
    juce::Rectangle<int> headerBounds;
    juce::Array<juce::Rectangle<int>> optionRowBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedModal)
};
