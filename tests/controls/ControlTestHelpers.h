#pragma once

#include "support/HostGestureRecorder.h"
#include "support/MessagePump.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Mouse events, message pumping and snapshots for the controls' tests. */
namespace ControlTest
{
    inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    inline const juce::ModifierKeys altLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

    /** A mouse event on a component, as the framework hands it over (mouse-down position and
        click count included), from the desktop's main mouse source.
    */
    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys mods = {}, int clicks = 1,
                                     std::optional<juce::Point<float>> downPosition = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now,
                 downPosition.value_or (position), now, clicks, false };
    }

    inline juce::MouseEvent mouseAt (juce::Component& component, float x, float y, juce::ModifierKeys mods = {})
    {
        return mouseAt (component, { x, y }, mods);
    }

    /** Runs every message already posted to the message queue (asynchronous clicks, updates). */
    inline void dispatchPendingMessages()      { MessagePump::dispatchPending(); }

    /** A processor, what its host sees, and the look-and-feel the controls draw with. */
    class ControlFixture : public ::testing::Test
    {
    public:
        VeskAudioProcessor processor;
        HostGestureRecorder host { processor };
        CustomLookAndFeel lookAndFeel;

        juce::RangedAudioParameter& parameter (const char* id)
        {
            return *processor.parameters.getParameter (id);
        }

        void expectSoundProtocol()
        {
            EXPECT_TRUE (host.protocolErrors().isEmpty()) << host.protocolErrors().joinIntoString ("; ");
        }
    };

    /** Where the snapshots go: the build tree, beside the test binary. */
    inline juce::File snapshotFile (const juce::String& name)
    {
        const auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                             .getParentDirectory().getChildFile ("snapshots");
        dir.createDirectory();
        return dir.getChildFile (name + ".png");
    }

    inline bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
}
