// The editor: what opening one costs (the first of the process and every later one, with counts
// of font files parsed and images decoded), how long a repaint of the whole editor takes in the
// software renderer, how often an idle open editor wakes the message thread, and the resident
// size over two hundred opens and closes.
//
// The counts come from the libraries themselves: this program puts its own FreeType face
// constructors and libpng read-struct constructor in front of the system's (the executable's
// definitions win), counts the calls and hands them on.

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/EditorComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

//==============================================================================
namespace
{
    std::atomic<int> fontFacesParsed { 0 };
    std::atomic<int> pngImagesDecoded { 0 };

    template <typename Function>
    Function nextDefinitionOf (const char* name)
    {
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }
}

extern "C"
{
    // Declared without FreeType's and libpng's headers: only the C names matter.
    int FT_New_Memory_Face (void* library, const unsigned char* base, long size, long faceIndex, void** face)
    {
        using Function = int (*) (void*, const unsigned char*, long, long, void**);
        static const auto next = nextDefinitionOf<Function> ("FT_New_Memory_Face");
        ++fontFacesParsed;
        return next (library, base, size, faceIndex, face);
    }

    int FT_New_Face (void* library, const char* path, long faceIndex, void** face)
    {
        using Function = int (*) (void*, const char*, long, void**);
        static const auto next = nextDefinitionOf<Function> ("FT_New_Face");
        ++fontFacesParsed;
        return next (library, path, faceIndex, face);
    }

    void* png_create_read_struct (const char* version, void* errorPointer, void* errorFunction, void* warningFunction)
    {
        using Function = void* (*) (const char*, void*, void*, void*);
        static const auto next = nextDefinitionOf<Function> ("png_create_read_struct");
        ++pngImagesDecoded;
        return next (version, errorPointer, errorFunction, warningFunction);
    }
}

namespace
{
    void dispatchPendingMessages()
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    juce::Image paintWhole (juce::Component& component, juce::Image image)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    juce::Image makeCanvas()
    {
        return { juce::Image::ARGB, EditorComponent::editorWidth, EditorComponent::editorHeight, true, juce::SoftwareImageType() };
    }

    /** One open as a host does it, up to the first painted frame. */
    struct Opening
    {
        double milliseconds;
        int fontFaces, pngImages;
    };

    Opening openAndPaint (VeskAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        const auto fonts = fontFacesParsed.load(), images = pngImagesDecoded.load();
        const auto start = juce::Time::getHighResolutionTicks();

        editor.reset (processor.createEditorIfNeeded());
        paintWhole (*editor, makeCanvas());

        const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;
        return { ms, fontFacesParsed.load() - fonts, pngImagesDecoded.load() - images };
    }

    void close (VeskAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        dispatchPendingMessages();
    }

    long residentKilobytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * sysconf (_SC_PAGESIZE) / 1024;
    }

    void reportOpenings()
    {
        VeskAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        const auto first = openAndPaint (processor, editor);
        close (processor, editor);

        std::printf ("First editor of the process, opened and painted: %.2f ms, %d font face(s) parsed, %d PNG image(s) decoded\n",
                     first.milliseconds, first.fontFaces, first.pngImages);

        Opening worst { 0.0, 0, 0 };
        double total = 0.0;
        constexpr int later = 20;

        for (int i = 0; i < later; ++i)
        {
            const auto o = openAndPaint (processor, editor);
            close (processor, editor);
            total += o.milliseconds;
            worst = { juce::jmax (worst.milliseconds, o.milliseconds), worst.fontFaces + o.fontFaces, worst.pngImages + o.pngImages };
        }

        std::printf ("Each of %d later editors, opened and painted: %.2f ms on average (%.2f ms at most); "
                     "%d font face(s) parsed and %d PNG image(s) decoded in all\n",
                     later, total / later, worst.milliseconds, worst.fontFaces, worst.pngImages);
    }

    /** Messages the message thread handles over a while: every one is a wake-up. */
    int countWakeUps (int milliseconds)
    {
        int wakeUps = 0;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (juce::detail::dispatchNextMessageOnSystemQueue (true))
                ++wakeUps;
            else
                juce::Thread::sleep (1);
        }

        return wakeUps;
    }

    /** Wake-ups while the component sits idle, in a window when there is a display. */
    int countIdleWakeUps (juce::Component& component, bool inWindow, int milliseconds)
    {
        if (inWindow)
        {
            component.setTopLeftPosition (100, 100);
            component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            component.setVisible (true);
        }

        countWakeUps (1000);     // the window's first frames
        const auto wakeUps = countWakeUps (milliseconds);

        if (inWindow)
            component.removeFromDesktop();

        dispatchPendingMessages();
        return wakeUps;
    }

    void reportIdleWakeUps()
    {
        constexpr int seconds = 4;
        VeskAudioProcessor processor;
        dispatchPendingMessages();

        const auto inWindow = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        const auto withoutEditor = countWakeUps (seconds * 1000);

        // What JUCE's own window costs when idle, for comparison.
        juce::Component plain;
        plain.setSize (EditorComponent::editorWidth, EditorComponent::editorHeight);
        const auto plainComponent = countIdleWakeUps (plain, inWindow, seconds * 1000);

        // Shown in a window, the editor checks for updates: here against a site that is never
        // reached, so that the benchmark sends nothing beyond the machine (one failed check, and
        // its answer's message, within the time).
        std::unique_ptr<juce::AudioProcessorEditor> editor (new EditorComponent (processor, [] (const std::atomic<bool>&)
        {
            return UpdateManifestInfo {};
        }));
        const auto withEditor = countIdleWakeUps (*editor, inWindow, seconds * 1000);
        close (processor, editor);

        std::printf ("Idle message-thread wake-ups over %d s%s: %d with the processor alone, %d with a plain component "
                     "of the editor's size, %d with the editor; the editor's own timers (the choice poll every %d ms "
                     "and the %d ms timer) account for %d\n",
                     seconds, inWindow ? ", in a window" : " (no display: not in a window)", withoutEditor, plainComponent,
                     withEditor, EditorComponent::choicePollIntervalMs, EditorComponent::timerIntervalMs,
                     seconds * 1000 / EditorComponent::choicePollIntervalMs + seconds * 1000 / EditorComponent::timerIntervalMs);
    }

    void reportResidentSize()
    {
        VeskAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        for (int i = 0; i < 5; ++i)
        {
            openAndPaint (processor, editor);
            close (processor, editor);
        }

        const auto before = residentKilobytes();
        long highest = before;

        for (int i = 0; i < 200; ++i)
        {
            openAndPaint (processor, editor);
            close (processor, editor);
            highest = juce::jmax (highest, residentKilobytes());
        }

        std::printf ("Resident size over 200 editors opened, painted and closed: %ld kB before, %ld kB after, %ld kB at most\n",
                     before, residentKilobytes(), highest);
    }

    //==============================================================================
    void repaintWholeEditor (benchmark::State& state)
    {
        VeskAudioProcessor processor;
        EditorComponent editor (processor);
        auto canvas = makeCanvas();
        paintWhole (editor, canvas);

        for (auto _ : state)
        {
            paintWhole (editor, canvas);
            benchmark::ClobberMemory();
        }
    }

    void repaintWholeEditorWithTheDialog (benchmark::State& state)
    {
        VeskAudioProcessor processor;
        EditorComponent editor (processor);
        editor.showModalPage (ModalPage::Settings);
        auto canvas = makeCanvas();
        paintWhole (editor, canvas);

        for (auto _ : state)
        {
            paintWhole (editor, canvas);
            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK (repaintWholeEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (repaintWholeEditorWithTheDialog)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    reportOpenings();
    reportResidentSize();
    reportIdleWakeUps();

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
