// The one place where the processor meets its editor; kept apart so that the processor's own
// sources, and the tests built on them, never include the editor.

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/EditorComponent.h"

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor()
{
    return new EditorComponent (*this);
}
