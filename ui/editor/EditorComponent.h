#pragma once

#include "processor/VeskAudioProcessor.h"
#include "services/LambdaThreadPoolJob.h"
#include "services/UpdateManifestFetcher.h"
#include "ui/controls/AmountKnob.h"
#include "ui/controls/FocusSelector.h"
#include "ui/controls/HoverInfoController.h"
#include "ui/controls/HoverInfoPanel.h"
#include "ui/controls/ModeSelector.h"
#include "ui/controls/PresetSelector.h"
#include "ui/editor/EmbeddedModal.h"
#include "ui/editor/ModalPages.h"
#include "ui/editor/ParameterSnapshot.h"
#include "ui/editor/PluginHeader.h"
#include "ui/editor/UpdateCheck.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"

#include <atomic>
#include <memory>
#include <vector>

struct EditorComponentTestAccess;

/** The plug-in's editor: a fixed 480 x 270 window holding the header, the preset row with Init,
    Undo and Redo, the mode, field and range selectors, the amount knob, the in-window dialog
    and the hover help.

    It owns every child as a member, draws with its own CustomLookAndFeel (declared first, so it
    outlives them all) and changes parameters only through the processor's parameter tree, each
    user action inside host change gestures. It keeps an undo history of the five parameter
    values (50 entries) for the edits made in it; host edits and state loads make no entries, and
    a state load clears the history.

    It registers no parameter listener: a short timer polls the processor's choice-change counter
    and refreshes the controls once for every burst of changes, so nothing of the editor ever
    runs on the audio thread. Everything here runs on the message thread; the processor must
    outlive the editor (the host guarantees it).

    While it is showing, it asks the maker's site for a newer version until one check succeeds,
    retrying failed checks with a growing delay. The request runs as a job on the shared network
    pool and shares nothing with the editor but the cancel flag, which the destructor raises; its
    answer comes back as a posted message that finds the editor gone once it is destroyed.
*/
class EditorComponent final : public juce::AudioProcessorEditor,
                              private juce::Timer
{
public:
    /** The network job type of the update check (see services/LambdaThreadPoolJob.h). */
    using LambdaThreadPoolJob = ::LambdaThreadPoolJob;

    /** The manifest source is where the update check gets its answer; the plug-in always uses
        the real request, tests give a scripted one so that they never reach the network.
    */
    explicit EditorComponent (VeskAudioProcessor&, UpdateManifestSource manifestSource = fetchUpdateManifest);
    ~EditorComponent() override;

    //==============================================================================
    /** The user's history actions. Each does nothing while a control's gesture or another history
        gesture is open (a knob still held while a key is pressed).
    */
    void undo();
    void redo();

    /** "Init": amount 0 and the first preset with its own mode, field and range; one undo entry. */
    void loadDefaultPreset();

    /** Steps the preset by one (wrapping round) and applies its mode, field and range; one undo entry. */
    void selectPreviousPreset();
    void selectNextPreset();

    /** Opens the dialog on a page (see ModalPages.h; ModalPage::defaultPage for the default one),
        or switches the open dialog to it.
    */
    void showModalPage (int page);

    //==============================================================================
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    //==============================================================================
    /** The editor's fixed size and the places of its children, in editor pixels. */
    static constexpr int editorWidth = 480;
    static constexpr int editorHeight = 270;

    static juce::Rectangle<int> getHeaderBounds()          { return { 16, 16, 184, 36 }; }
    static juce::Rectangle<int> getPresetSelectorBounds()  { return { 224, 24, 134, 20 }; }
    static juce::Rectangle<int> getInitButtonBounds()      { return { 366, 24, 42, 20 }; }
    static juce::Rectangle<int> getUndoButtonBounds()      { return { 412, 24, 20, 20 }; }
    static juce::Rectangle<int> getRedoButtonBounds()      { return { 436, 24, 20, 20 }; }
    static juce::Rectangle<int> getModeSelectorBounds()    { return { 26, 81, 260, 48 }; }
    static juce::Rectangle<int> getFieldSelectorBounds()   { return { 26, 137, 260, 48 }; }
    static juce::Rectangle<int> getRangeSelectorBounds()   { return { 26, 193, 260, 48 }; }
    static juce::Rectangle<int> getAmountKnobBounds()      { return { 322, 78, 132, 166 }; }

    /** The background panels behind the preset row, the selectors and the knob. */
    static juce::Rectangle<int> getPresetPanelBounds()     { return { 216, 16, 248, 36 }; }
    static juce::Rectangle<int> getSelectorPanelBounds()   { return { 16, 68, 280, 186 }; }
    static juce::Rectangle<int> getKnobPanelBounds()       { return { 312, 68, 152, 186 }; }

    /** The undo stack's limit. */
    static constexpr size_t historyLimit = 50;

    /** How often the editor looks for choice changes made elsewhere (the host, a state load). */
    static constexpr int choicePollIntervalMs = 50;

    /** The period of the editor's own timer (state-load test, update-check retries). */
    static constexpr int timerIntervalMs = 2000;

private:
    friend struct EditorComponentTestAccess;

    //==============================================================================
    void timerCallback() override;

    void disconnectControls();
    void releaseHeldMouseButtons();

    void pollChoiceChanges();
    void checkForStateRestore();

    // The edit history and the preset actions.
    ParameterSnapshot captureSnapshot();
    void applySnapshot (const ParameterSnapshot&);
    void beginHistoryGesture();
    void endHistoryGesture();
    void controlGestureStarted();
    void controlGestureEnded();
    bool isAnyGestureOpen() const noexcept;
    void applyPresetDefaults (int presetIndex);
    void stepPreset (int offset);
    void refreshFromProcessor();
    void updateUndoRedoButtons();

    // The dialog's pages.
    void switchModalPage (int page);
    void refreshOpenModalPage();
    ModalSpec buildModalPage (int page);
    void presentModalContent (const ModalSpec&, EmbeddedModal::FinishCallback);
    EmbeddedModal::FinishCallback makePageFinishedCallback (int page);
    void handleModalAction (int page, int resultId);
    void launchDownloadUrl (int resultId);
    void modalVisibilityChanged (bool isShown);

    // The settings file.
    void loadSettings();
    void saveSettings();
    void tooltipsSettingChanged (bool on);

    // The update check.
    void becameShowing();
    void startUpdateCheck();
    void submitUpdateCheck (const juce::String& currentVersion);
    static void runUpdateCheck (juce::Component::SafePointer<EditorComponent>, const juce::String& currentVersion,
                                const std::atomic<bool>& cancelFlag, const UpdateManifestSource&);
    static void handleUpdateCheckResult (const UpdateCheckOutcome&);
    void updateUpdateIndicator();

    //==============================================================================
    // The base class holds the same processor as a plain AudioProcessor.
    VeskAudioProcessor& processorRef;

    CustomLookAndFeel customLookAndFeel;
    PluginHeader header;
    PresetSelector presetSelector;
    juce::TextButton initButton;
    juce::TextButton undoButton;
    juce::TextButton redoButton;
    ModeSelector modeSelector;
    FocusSelector fieldSelector;
    FocusSelector rangeSelector;
    AmountKnob amountKnob;
    EmbeddedModal modal;
    HoverInfoPanel hoverInfoPanel;
    HoverInfoController hoverInfoController;

    std::shared_ptr<std::atomic<bool>> networkCancelFlag;
    const UpdateManifestSource manifestSource;
    bool lastSeenShowing = false;
    bool updateCheckRunning = false;
    bool updateCheckDone = false;
    bool updateAvailable = false;
    int updateCheckFailures = 0;
    juce::int64 nextUpdateCheckMs = 0;
    juce::String downloadUrl;

    bool tooltipsEnabled = true;
    int currentPage = ModalPage::Settings;

    uint64_t lastChoiceChangeCount = 0;
    uint64_t lastStateRestoreCount = 0;
    int lastShownModeIndex = -1;
    int lastShownPresetIndex = -1;
    int lastShownFieldIndex = -1;
    int lastShownRangeIndex = -1;

    std::vector<ParameterSnapshot> undoStack;
    std::vector<ParameterSnapshot> redoStack;
    ParameterSnapshot pendingSnapshot;
    bool gestureOpen = false;
    int openControlGestures = 0;
    int refreshCount = 0;           // how often refreshFromProcessor ran; read by the tests

    juce::TimedCallback choicePoll { [this] { pollChoiceChanges(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorComponent)
};
