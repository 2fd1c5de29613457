#include "EditorTestAccess.h"
#include "support/AllocationCounter.h"

#include "processor/ParameterLayout.h"


#include <thread>

namespace
{
    const char* const choiceIDs[] = { ParameterIds::mode, ParameterIds::preset, ParameterIds::field, ParameterIds::range };

    /** Plays a host that automates the four choices from its own thread, the way JUCE's VST3
        wrapper applies host changes inside the audio callback.
    */
    class ChoiceAutomation
    {
    public:
        explicit ChoiceAutomation (VeskAudioProcessor& processorToAutomate)
            : processor (processorToAutomate),
              thread ([this] { run(); })
        {
        }

        ~ChoiceAutomation()
        {
            stop = true;
            thread.join();
        }

        int getChanges() const noexcept     { return changes.load(); }

    private:
        void run()
        {
            for (int step = 0; ! stop; ++step)
            {
                for (const auto* id : choiceIDs)
                {
                    auto* parameter = processor.parameters.getParameter (id);
                    parameter->setValueNotifyingHost ((float) (step % 2));
                    ++changes;
                }

                if (step % 64 == 0)
                    std::this_thread::yield();
            }
        }

        VeskAudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::atomic<int> changes { 0 };
        std::thread thread;
    };
}

//==============================================================================
// Host automation reaches the parameters on the audio thread. With editors opening and closing
// meanwhile, nothing may race (ThreadSanitizer runs this) and every editor must show the choices
// the host left once it stops.
TEST (EditorLifetime, EditorsOpenAndCloseWhileAnotherThreadAutomatesTheChoices)
{
    VeskAudioProcessor processor;

    {
        const ChoiceAutomation automation (processor);

        for (int i = 0; i < 40; ++i)
        {
            auto editor = std::make_unique<EditorComponent> (processor);
            Access::pollChoices (*editor);
            EditorTest::dispatchPendingMessages();
            Access::timerTick (*editor);
        }

        EXPECT_GT (automation.getChanges(), 0);
    }

    EditorComponent editor (processor);
    Access::pollChoices (editor);
    EXPECT_EQ (Access::modeSelector (editor).getSelectedIndex(), processor.getModeIndex());
    EXPECT_EQ (Access::rangeSelector (editor).getSelectedIndex(), processor.getRangeIndex());
}

// What an open editor adds to a host's parameter change on the audio thread: nothing that
// allocates, locks against the editor or posts a message.
TEST (EditorLifetime, AChoiceChangeOffTheMessageThreadOnlyMovesACounter)
{
    VeskAudioProcessor processor;
    EditorComponent editor (processor);
    Access::stopTimers (editor);

    // JUCE's listener lists allocate once, on their first call; the steady state is what counts.
    for (const auto* id : choiceIDs)
        processor.parameters.getParameter (id)->setValueNotifyingHost (0.5f);

    Access::pollChoices (editor);

    const auto before = processor.getChoiceChangeCount();
    const auto refreshesBefore = Access::refreshCount (editor);
    std::size_t allocations = 0;

    std::thread audio ([&]
    {
        const ScopedAllocationCounter counter;

        for (const auto* id : choiceIDs)
            processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

        allocations = counter.getCount();
    });

    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (processor.getChoiceChangeCount(), before + 4);

    // Nothing was posted for the editor: it sees the changes only when it polls.
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (Access::refreshCount (editor), refreshesBefore);

    Access::pollChoices (editor);
    EXPECT_EQ (Access::refreshCount (editor), refreshesBefore + 1);
    EXPECT_EQ (Access::presetSelector (editor).getPresetName(), "Top End");
}

// Two hundred editors opened and closed in one process, as a host does when the user opens and
// closes the plug-in's window: every heap block they made must be given back. (Under the
// sanitizers LeakSanitizer checks the whole process instead.)
TEST (EditorLifetime, OpeningAndClosingTwoHundredEditorsGivesEveryHeapBlockBack)
{
    if (! canCountLiveHeapBlocks())
        GTEST_SKIP() << "the sanitizer owns the allocator; LeakSanitizer checks for leaks";

    VeskAudioProcessor processor;

    const auto openAndClose = [&processor] (int times)
    {
        for (int i = 0; i < times; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            auto& e = dynamic_cast<EditorComponent&> (*editor);
            e.showModalPage (ModalPage::Settings);      // the dialog and its switch too
            {
                juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
                juce::Graphics g (image);
                e.paintEntireComponent (g, true);
            }

            Access::pollChoices (e);
            EditorTest::dispatchPendingMessages();

            processor.editorBeingDeleted (editor.get());    // as the plug-in wrapper does
            editor.reset();
            EditorTest::dispatchPendingMessages();
        }
    };

    openAndClose (5);   // typefaces, glyphs and icons are cached once per process
    const auto before = getLiveHeapBlocks();
    openAndClose (200);
    const auto after = getLiveHeapBlocks();

    // A block lost per editor would show as 200 or more.
    EXPECT_LT (std::abs (after - before), 50) << "blocks in use before " << before << ", after " << after;
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

// A host may destroy the editor while the user holds the dial and presses a segment. The dial's
// drag ends for the host where it was, the segment chooses nothing, and nothing of the editor is
// touched once it is going (AddressSanitizer runs this).
TEST (EditorLifetime, DestroyedWhileControlsAreHeldItEndsTheHostsGesturesAndTouchesNothing)
{
    EditorTest::EditorSession session;
    auto& editor = *session.editor;
    Access::stopTimers (editor);

    session.dragKnob (0.25f);
    ASSERT_EQ (Access::undoDepth (editor), 1u);
    session.host.clear();

    auto& dial = Access::amountKnob (editor).getSlider();
    const auto from = dial.getLocalBounds().getCentre().toFloat();
    dial.mouseDown (EditorTestHelpers::mouseEvent (dial, from, EditorTestHelpers::leftButton()));
    dial.mouseDrag (EditorTestHelpers::mouseEvent (dial, from - juce::Point<float> (0.0f, 75.0f), EditorTestHelpers::leftButton(), true));
    const auto dragged = session.values()[0];
    ASSERT_GT (dragged, 0.25f);

    auto& field = Access::fieldSelector (editor);
    const auto stereo = SegmentedSelector::computeSegmentBounds (field.getRowArea(), 2, 3).getCentre().toFloat();
    field.mouseDown (EditorTestHelpers::mouseEvent (field, stereo, EditorTestHelpers::leftButton()));
    ASSERT_EQ (field.getPressedIndex(), 2);

    session.editor.reset();

    EXPECT_EQ (session.host.hostView(), "begin amount, change amount " + HostGestureRecorder::formatValue (dragged) + ", end amount");
    session.expectSoundProtocol();
    EXPECT_FLOAT_EQ (session.values()[0], dragged);
    EXPECT_EQ (session.processor.getFieldIndex(), 0);
}
