#include "ui/editor/EditorComponent.h"

#include "ui/editor/TooltipSettingControl.h"

#include "engine/PresetDefinition.h"
#include "processor/ParameterLayout.h"
#include "services/BrowserLauncher.h"
#include "services/NetworkThreadPool.h"
#include "services/SettingsFile.h"
#include "ui/lookandfeel/ButtonProperties.h"
#include "ui/lookandfeel/ThemeColours.h"

#include <array>
#include <cwctype>
#include <utility>

namespace
{
    const juce::Colour panelFill { 0x38141414 };

    /** Result ids of the dialog's pages. */
    constexpr int doneResultId = 0;
    constexpr int downloadResultId = 1;
    constexpr int dismissedResultId = 0;    // Escape on a page that does not finish on Escape itself

    const juce::Identifier& getButtonRoleId()
    {
        static const juce::Identifier id { "buttonRole" };
        return id;
    }

    void keepKeyboardFocusAway (juce::Component& component)
    {
        // A button with the focus would take Return and Space as clicks of its own, and the
        // editor's shortcuts would no longer reach it.
        component.setWantsKeyboardFocus (false);
        component.setMouseClickGrabsKeyboardFocus (false);
    }
}

//==============================================================================
EditorComponent::EditorComponent (VeskAudioProcessor& p, UpdateManifestSource source)
    : AudioProcessorEditor (p),
      processorRef (p),
      modeSelector (p.parameters),
      fieldSelector (p.parameters, ParameterIds::field, "Field", { "Full", "Mono", "Stereo" },
                     "Full, the center, or the sides."),
      rangeSelector (p.parameters, ParameterIds::range, "Range", { "Full", "Low", "Mid", "High" },
                     "Which band the effect hits."),
      amountKnob (p.parameters),
      hoverInfoController (hoverInfoPanel, *this),
      networkCancelFlag (std::make_shared<std::atomic<bool>> (false)),
      manifestSource (std::move (source))
{
    setLookAndFeel (&customLookAndFeel);
    setSize (editorWidth, editorHeight);
    setResizable (false, false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (header);
    header.onMenu = [this] { showModalPage (ModalPage::defaultPage); };
    header.onUpdate = [this]
    {
        if (! modal.isVisible())
            showModalPage (updateAvailable ? ModalPage::Update : ModalPage::Settings);
    };

    addAndMakeVisible (presetSelector);
    presetSelector.onPrevious = [this] { selectPreviousPreset(); };
    presetSelector.onNext = [this] { selectNextPreset(); };
    keepKeyboardFocusAway (presetSelector.getPreviousButton());
    keepKeyboardFocusAway (presetSelector.getNextButton());

    for (auto* button : { &initButton, &undoButton, &redoButton })
    {
        button->getProperties().set (getButtonRoleId(), "standard");
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xe6ffffff));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff5cdcff));
        setButtonIconSize (*button, 9.0f);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        keepKeyboardFocusAway (*button);
        addAndMakeVisible (button);
    }

    initButton.setButtonText ("Init");
    setButtonIcon (undoButton, "undo-2");
    setButtonIcon (redoButton, "redo-2");
    undoButton.setButtonText ("Undo");
    redoButton.setButtonText ("Redo");

    for (auto* button : { &initButton, &undoButton, &redoButton })
        button->setTitle (button->getButtonText());

    initButton.setTooltip ("Load the Default preset.");
    undoButton.setTooltip ("Undo the last edit.");
    redoButton.setTooltip ("Redo the last edit.");

    initButton.onClick = [this] { loadDefaultPreset(); };
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };

    addAndMakeVisible (modeSelector);
    modeSelector.onModeChange = [this] (int) { refreshFromProcessor(); };
    modeSelector.onGestureStart = [this] { controlGestureStarted(); };
    modeSelector.onGestureEnd = [this] { controlGestureEnded(); };

    addAndMakeVisible (fieldSelector);
    addAndMakeVisible (rangeSelector);
    addAndMakeVisible (amountKnob);

    for (auto* selector : { &fieldSelector, &rangeSelector })
    {
        selector->onGestureStart = [this] { controlGestureStarted(); };
        selector->onGestureEnd = [this] { controlGestureEnded(); };
    }

    amountKnob.onGestureStart = [this] { controlGestureStarted(); };
    amountKnob.onGestureEnd = [this] { controlGestureEnded(); };

    addChildComponent (modal);
    addChildComponent (hoverInfoPanel);
    modal.onVisibilityChanged = [this] (bool isShown) { modalVisibilityChanged (isShown); };

    // Taken before the first refresh: a change that lands in between is picked up by the poll.
    lastChoiceChangeCount = processorRef.getChoiceChangeCount();

    updateUndoRedoButtons();
    refreshFromProcessor();
    lastStateRestoreCount = processorRef.getStateRestoreCount();

    hoverInfoController.attach();
    loadSettings();
    hoverInfoController.setTooltipsEnabled (tooltipsEnabled);
    updateUpdateIndicator();

    startTimer (timerIntervalMs);
    choicePoll.startTimer (choicePollIntervalMs);
}

EditorComponent::~EditorComponent()
{
    stopTimer();
    choicePoll.stopTimer();

    // A host may close the window while a control is still held. The history goes before the
    // controls do, so none of them may call back from here on.
    disconnectControls();
    hoverInfoController.detach();
    releaseHeldMouseButtons();

    // Jobs still queued or running for this editor see it gone; a running request gives up
    // within milliseconds, and nothing here waits for it.
    if (networkCancelFlag != nullptr)
        networkCancelFlag->store (true);

    setLookAndFeel (nullptr);
}

void EditorComponent::disconnectControls()
{
    header.onMenu = nullptr;
    header.onUpdate = nullptr;
    presetSelector.onPrevious = nullptr;
    presetSelector.onNext = nullptr;

    for (auto* button : { &initButton, &undoButton, &redoButton })
        button->onClick = nullptr;

    modeSelector.onModeChange = nullptr;

    for (auto* selector : std::array<SegmentedSelector*, 3> { &modeSelector, &fieldSelector, &rangeSelector })
    {
        selector->onGestureStart = nullptr;
        selector->onGestureEnd = nullptr;
    }

    amountKnob.onGestureStart = nullptr;
    amountKnob.onGestureEnd = nullptr;
    modal.onVisibilityChanged = nullptr;
}

void EditorComponent::releaseHeldMouseButtons()
{
    // A button held in this window when it closes never comes up for the framework (its release
    // goes to a window that no longer exists), which would take the next press anywhere in the
    // module for a drag. The release is given here instead, away from every control, as if the
    // pointer had left the window first: the dial's drag ends where it is, and no button clicks
    // and no segment is chosen.
    auto* peer = getPeer();

    if (peer == nullptr)
        return;

    bool released = false;

    for (const auto& source : juce::Array<juce::MouseInputSource> (juce::Desktop::getInstance().getMouseSources()))
    {
        auto* held = source.getComponentUnderMouse();

        if (! source.isDragging() || held == nullptr || ! (held == this || isParentOf (held)))
            continue;

        // A button judges its release by where the real pointer is, which is still over it, and
        // would click: it lets go of its press first.
        if (auto* button = dynamic_cast<juce::Button*> (held))
            button->setState (juce::Button::buttonNormal);

        // Just outside the window's top left corner.
        peer->handleMouseEvent (source.getType(), { -1.0f, -1.0f }, juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                source.getCurrentPressure(), source.getCurrentOrientation(),
                                juce::Time::currentTimeMillis(), {}, source.getIndex());
        released = true;
    }

    if (released)
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
}

//==============================================================================
void EditorComponent::visibilityChanged()
{
    lastSeenShowing = isShowing();

    // Showing the window skips any wait for a retry.
    if (lastSeenShowing)
        becameShowing();
}

void EditorComponent::parentHierarchyChanged()
{
    // A host shows the editor through its parent: the plug-in wrapper makes the editor visible
    // inside a window that appears only later, so visibilityChanged never sees it showing. Only
    // the change to showing counts, not every change of the hierarchy while it is showing.
    const auto wasShowing = std::exchange (lastSeenShowing, isShowing());

    if (lastSeenShowing && ! wasShowing)
        becameShowing();
}

void EditorComponent::paint (juce::Graphics& g)
{
    const auto& colours = getThemeColours();
    const std::array<juce::Rectangle<int>, 3> panels { getPresetPanelBounds(), getSelectorPanelBounds(), getKnobPanelBounds() };

    g.fillAll (colours.editorBackground);

    g.setColour (panelFill);

    for (const auto& panel : panels)
        g.fillRect (panel);

    g.setColour (colours.outline);

    for (const auto& panel : panels)
        g.drawRect (panel.toFloat(), 1.0f);
}

bool EditorComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // A page that keeps Escape from finishing it with one of its buttons (the Update page, whose
    // only button downloads) is dismissed here: a dismiss key never launches anything.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && ! mods.isAnyModifierKeyDown() && modal.isVisible())
    {
        modal.finish (dismissedResultId);
        return true;
    }

    if (! mods.isCommandDown())
        return false;

    switch (std::towlower ((wint_t) (key.getKeyCode() & 0xffff)))
    {
        case 'z':
            if (mods.isShiftDown())
                redo();
            else
                undo();

            return true;

        case 'y':
            redo();
            return true;

        case 'i':
            loadDefaultPreset();
            return true;

        default:
            return false;
    }
}

void EditorComponent::resized()
{
    header.setBounds (getHeaderBounds());
    redoButton.setBounds (getRedoButtonBounds());
    undoButton.setBounds (getUndoButtonBounds());
    initButton.setBounds (getInitButtonBounds());
    presetSelector.setBounds (getPresetSelectorBounds());
    modeSelector.setBounds (getModeSelectorBounds());
    fieldSelector.setBounds (getFieldSelectorBounds());
    rangeSelector.setBounds (getRangeSelectorBounds());
    amountKnob.setBounds (getAmountKnobBounds());
    modal.setBounds (getLocalBounds());
}

//==============================================================================
void EditorComponent::timerCallback()
{
    checkForStateRestore();

    if (isShowing() && ! updateCheckDone && ! updateCheckRunning && juce::Time::currentTimeMillis() >= nextUpdateCheckMs)
        startUpdateCheck();
}

void EditorComponent::pollChoiceChanges()
{
    checkForStateRestore();

    // Any number of changes since the last tick make one refresh.
    const auto count = processorRef.getChoiceChangeCount();

    if (count != lastChoiceChangeCount)
    {
        lastChoiceChangeCount = count;
        refreshFromProcessor();
    }
}

void EditorComponent::checkForStateRestore()
{
    const auto count = processorRef.getStateRestoreCount();

    if (count == lastStateRestoreCount)
        return;

    // The restored values reach the controls through the choice poll like any other change.
    lastStateRestoreCount = count;
    undoStack.clear();
    redoStack.clear();
    gestureOpen = false;
    updateUndoRedoButtons();
}

//==============================================================================
ParameterSnapshot EditorComponent::captureSnapshot()
{
    return captureParameterSnapshot (processorRef.parameters);
}

void EditorComponent::applySnapshot (const ParameterSnapshot& snapshot)
{
    writeParameterSnapshot (processorRef.parameters, snapshot);
    refreshFromProcessor();
    updateUndoRedoButtons();
}

void EditorComponent::beginHistoryGesture()
{
    if (gestureOpen)
        return;

    pendingSnapshot = captureSnapshot();
    gestureOpen = true;
}

void EditorComponent::endHistoryGesture()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;

    if (snapshotsEqual (captureSnapshot(), pendingSnapshot))
        return;

    if (! undoStack.empty() && snapshotsEqual (undoStack.back(), pendingSnapshot))
        return;

    if (undoStack.size() >= historyLimit)
        undoStack.erase (undoStack.begin());

    undoStack.push_back (pendingSnapshot);
    redoStack.clear();
    updateUndoRedoButtons();
}

void EditorComponent::controlGestureStarted()
{
    ++openControlGestures;
    beginHistoryGesture();
}

void EditorComponent::controlGestureEnded()
{
    openControlGestures = juce::jmax (0, openControlGestures - 1);
    endHistoryGesture();
}

bool EditorComponent::isAnyGestureOpen() const noexcept
{
    // A control's gesture counts on its own: a state load closes the history gesture, not the
    // knob the user still holds, whose host gesture on "amount" is still open.
    return gestureOpen || openControlGestures > 0;
}

void EditorComponent::undo()
{
    if (isAnyGestureOpen() || undoStack.empty())
        return;

    redoStack.push_back (captureSnapshot());
    const auto entry = undoStack.back();
    undoStack.pop_back();
    applySnapshot (entry);
}

void EditorComponent::redo()
{
    if (isAnyGestureOpen() || redoStack.empty())
        return;

    undoStack.push_back (captureSnapshot());
    const auto entry = redoStack.back();
    redoStack.pop_back();
    applySnapshot (entry);
}

void EditorComponent::loadDefaultPreset()
{
    if (isAnyGestureOpen())
        return;

    const auto& preset = getPresetDefinition (0);

    ParameterSnapshot defaults;
    defaults.values = { 0.0f, (float) preset.defaultMode, 0.0f, (float) preset.defaultField, (float) preset.defaultRange };

    beginHistoryGesture();
    applySnapshot (defaults);
    endHistoryGesture();
    updateUndoRedoButtons();
}

void EditorComponent::selectPreviousPreset()
{
    stepPreset (numPresets - 1);
}

void EditorComponent::selectNextPreset()
{
    stepPreset (1);
}

void EditorComponent::stepPreset (int offset)
{
    const auto next = (processorRef.getPresetIndex() + offset) % numPresets;

    beginHistoryGesture();
    setChoiceParameterIndex (processorRef.parameters, ParameterIds::preset, next, numPresets);
    applyPresetDefaults (next);
    endHistoryGesture();
}

void EditorComponent::applyPresetDefaults (int presetIndex)
{
    const auto& preset = getPresetDefinition (presetIndex);

    setChoiceParameterIndex (processorRef.parameters, ParameterIds::mode, preset.defaultMode, 2);
    setChoiceParameterIndex (processorRef.parameters, ParameterIds::field, preset.defaultField, 3);
    setChoiceParameterIndex (processorRef.parameters, ParameterIds::range, preset.defaultRange, 4);
}

void EditorComponent::refreshFromProcessor()
{
    ++refreshCount;

    const auto mode = processorRef.getModeIndex();
    const auto presetIndex = processorRef.getPresetIndex();
    const auto field = processorRef.getFieldIndex();
    const auto range = processorRef.getRangeIndex();
    const auto& preset = getPresetDefinition (presetIndex);

    if (presetIndex != lastShownPresetIndex)
    {
        presetSelector.setPreset (preset.name, preset.description);
        lastShownPresetIndex = presetIndex;
    }

    if (mode != lastShownModeIndex)
    {
        modeSelector.setSelectedIndex (mode);
        lastShownModeIndex = mode;
    }

    if (field != lastShownFieldIndex)
    {
        fieldSelector.setSelectedIndex (field);
        lastShownFieldIndex = field;
    }

    if (range != lastShownRangeIndex)
    {
        rangeSelector.setSelectedIndex (range);
        lastShownRangeIndex = range;
    }

    // The amount never counts as an edit of the preset.
    presetSelector.setEdited (! (mode == preset.defaultMode && field == preset.defaultField && range == preset.defaultRange));
}

void EditorComponent::updateUndoRedoButtons()
{
    undoButton.setEnabled (! undoStack.empty());
    redoButton.setEnabled (! redoStack.empty());
}

//==============================================================================
void EditorComponent::showModalPage (int page)
{
    if (page < 0)
        page = updateAvailable ? ModalPage::Update : ModalPage::Settings;

    switchModalPage (page);
}

void EditorComponent::switchModalPage (int page)
{
    currentPage = normaliseModalPage (page, updateAvailable);
    presentModalContent (buildModalPage (currentPage), makePageFinishedCallback (currentPage));
}

void EditorComponent::refreshOpenModalPage()
{
    if (! modal.isVisible() || modal.getSpec().optionRows.isEmpty())
        return;

    // An open Update page becomes Settings once no update is known any more.
    switchModalPage (currentPage);
}

ModalSpec EditorComponent::buildModalPage (int page)
{
    const auto shownPage = normaliseModalPage (page, updateAvailable);
    const auto updateShown = updateAvailable;

    ModalSpec spec;
    spec.title = "Vesk1";
    spec.optionRows = makeModalTabNames (updateShown);
    spec.selectedOption = modalPageToTabIndex (shownPage, updateShown);

    // The tabs of this page map to the pages of the row it was built with.
    spec.onOptionSelected = [this, updateShown] (int row) { switchModalPage (modalTabIndexToPage (row, updateShown)); };

    if (shownPage == ModalPage::Update)
    {
        spec.message = "A newer version of Vesk1 is available.";
        spec.buttons.add ({ "Download", downloadResultId, true });
        spec.defaultButtonId = downloadResultId;

        // Escape must not finish with the one button, which downloads: keyPressed dismisses the
        // page instead. Return still finishes with the default button.
        spec.cancelButtonId = dismissedResultId;
        spec.escapeCancels = false;
        return spec;
    }

    spec.buttons.add ({ "Done", doneResultId, true });
    spec.defaultButtonId = doneResultId;
    spec.cancelButtonId = doneResultId;

    if (shownPage == ModalPage::Settings)
    {
        spec.message = "Tooltips";
        spec.contentHeight = 28;
        spec.createContent = [this]() -> std::unique_ptr<juce::Component>
        {
            return std::make_unique<TooltipSettingControl> (tooltipsEnabled, [this] (bool on) { tooltipsSettingChanged (on); });
        };
    }
    else
    {
        spec.message = "One-knob build-up effect for filter, noise, space, and width.\n\nVersion " + header.getVersionText();
    }

    return spec;
}

void EditorComponent::presentModalContent (const ModalSpec& spec, EmbeddedModal::FinishCallback onFinished)
{
    if (modal.isVisible())
        modal.update (spec, std::move (onFinished));
    else
        modal.show (spec, std::move (onFinished));
}

EmbeddedModal::FinishCallback EditorComponent::makePageFinishedCallback (int page)
{
    return [this, page] (int resultId) { handleModalAction (page, resultId); };
}

void EditorComponent::handleModalAction (int page, int resultId)
{
    // Settings and About: "Done", Escape and Return only close the dialog.
    if (page == ModalPage::Update)
        launchDownloadUrl (resultId);
}

void EditorComponent::launchDownloadUrl (int resultId)
{
    if (resultId == downloadResultId && downloadUrl.isNotEmpty())
        BrowserLauncher::openInDefaultBrowser (downloadUrl);
}

void EditorComponent::modalVisibilityChanged (bool isShown)
{
    hoverInfoController.setSuspended (isShown);

    if (isShown)
        hoverInfoPanel.setVisible (false);
}

//==============================================================================
void EditorComponent::loadSettings()
{
    tooltipsEnabled = readTooltipsSetting();
}

void EditorComponent::saveSettings()
{
    // A failed write leaves the old file whole; the new setting stays in force in this editor.
    writeTooltipsSetting (tooltipsEnabled);
}

void EditorComponent::tooltipsSettingChanged (bool on)
{
    tooltipsEnabled = on;
    hoverInfoController.setTooltipsEnabled (on);
    saveSettings();
}

//==============================================================================
void EditorComponent::becameShowing()
{
    nextUpdateCheckMs = 0;
    startUpdateCheck();
}

void EditorComponent::startUpdateCheck()
{
    if (updateCheckRunning || updateCheckDone || ! isShowing() || juce::Time::currentTimeMillis() < nextUpdateCheckMs)
        return;

    const auto currentVersion = header.getVersionText().trim();

    if (currentVersion.isEmpty())
    {
        // Nothing to compare a manifest with: this editor never asks the site.
        updateCheckDone = true;
        return;
    }

    submitUpdateCheck (currentVersion);
}

void EditorComponent::submitUpdateCheck (const juce::String& currentVersion)
{
    // Set here and cleared only by the answer, so at most one check per editor is in flight.
    updateCheckRunning = true;

    auto check = [editor = juce::Component::SafePointer<EditorComponent> (this),
                  currentVersion,
                  cancelFlag = networkCancelFlag,
                  source = manifestSource]
    {
        runUpdateCheck (editor, currentVersion, *cancelFlag, source);
    };

    getNetworkThreadPool().addJob (new LambdaThreadPoolJob (std::move (check), networkCancelFlag), true);
}

void EditorComponent::runUpdateCheck (juce::Component::SafePointer<EditorComponent> editor,
                                      const juce::String& currentVersion,
                                      const std::atomic<bool>& cancelFlag,
                                      const UpdateManifestSource& source)
{
    // On a pool worker: the editor pointer is only carried along, never resolved here.
    const auto manifest = source != nullptr ? source (cancelFlag) : UpdateManifestInfo {};

    // A raised flag means that the editor is gone or the module is shutting down, perhaps with
    // JUCE's message manager going at this moment: nobody is left to tell.
    if (cancelFlag.load())
        return;

    auto outcome = makeUpdateCheckOutcome (std::move (editor), manifest, currentVersion);
    juce::MessageManager::callAsync ([outcome = std::move (outcome)] { handleUpdateCheckResult (outcome); });
}

void EditorComponent::handleUpdateCheckResult (const UpdateCheckOutcome& outcome)
{
    auto* editor = outcome.editor.getComponent();

    if (editor == nullptr)
        return;

    editor->updateCheckRunning = false;

    if (outcome.succeeded)
    {
        // One answer from the site ends checking for this editor, update or not.
        editor->updateCheckDone = true;
        editor->updateCheckFailures = 0;
        editor->updateAvailable = outcome.updateAvailable;
        editor->downloadUrl = outcome.downloadUrl;
        editor->updateUpdateIndicator();
        return;
    }

    // Failures are silent: the editor only waits and asks again.
    editor->updateCheckDone = false;
    const auto delaySeconds = getUpdateRetryDelaySeconds (editor->updateCheckFailures);
    editor->updateCheckFailures = juce::jmin (editor->updateCheckFailures + 1, updateFailureCountCap);
    editor->nextUpdateCheckMs = juce::Time::currentTimeMillis() + (juce::int64) delaySeconds * 1000;
}

void EditorComponent::updateUpdateIndicator()
{
    header.setUpdateAvailable (updateAvailable);
    refreshOpenModalPage();
}
