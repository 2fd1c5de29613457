#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

/** What a VST3 host sees of a processor's parameters while the editor works.

    JUCE's VST3 wrapper listens to its processor as a juce::AudioProcessorListener and turns each
    gesture begin, value change and gesture end into beginEdit, performEdit and endEdit, at once
    and on the calling thread (on the message thread; elsewhere it drops the gestures). This
    listener records the same three callbacks in the same way, and checks what a host relies on:
    every value change lies inside a gesture of its parameter, gestures do not nest and each one
    ends. Changes that the host itself makes (hostSetsValue) are not echoed back, as in the
    wrapper.

    Owner-side callbacks can be logged into the same sequence with note(), so that a test sees
    both sides in the order they happened.
*/
class HostGestureRecorder final : public juce::AudioProcessorListener
{
public:
    enum class Kind { begin, change, end, note };

    struct Event
    {
        Kind kind;
        juce::String text;      // parameter ID, or the note
        float value = 0.0f;     // normalised, for a change
    };

    explicit HostGestureRecorder (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostGestureRecorder() override
    {
        processor.removeListener (this);
    }

    /** A change that arrives from the host (automation, its own parameter view), applied as JUCE's
        VST3 wrapper applies one: only when the value differs, and without telling the host back.
    */
    void hostSetsValue (const juce::String& parameterID, float normalisedValue)
    {
        auto* parameter = findParameter (parameterID);

        if (parameter == nullptr || juce::approximatelyEqual (parameter->getValue(), normalisedValue))
            return;

        const juce::ScopedValueSetter<bool> fromHost (hostIsWriting, true);
        parameter->setValueNotifyingHost (normalisedValue);
    }

    /** A saved state that the host hands over, loaded as JUCE's VST3 wrapper loads one: nothing
        that the load changes is sent back to the host, gestures included.
    */
    void hostLoadsState (const juce::MemoryBlock& state)
    {
        const juce::ScopedValueSetter<bool> loading (hostIsLoadingState, true);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    void note (const juce::String& text)    { events.push_back ({ Kind::note, text }); }

    void clear()
    {
        events.clear();
        errors.clear();
        openGestures.clear();
    }

    const std::vector<Event>& getEvents() const noexcept    { return events; }

    /** The host's side only, e.g. "begin amount, change amount 0.5, end amount". */
    juce::String hostView() const       { return describe (false); }

    /** The notes only: what the owner heard. */
    juce::String ownerView() const
    {
        juce::StringArray parts;

        for (const auto& e : events)
            if (e.kind == Kind::note)
                parts.add (e.text);

        return parts.joinIntoString (", ");
    }

    /** Everything, notes included, in order. */
    juce::String fullView() const       { return describe (true); }

    /** A value as the views print it: at most three decimals, no trailing zeros ("0.5", "1"). */
    static juce::String formatValue (double value)
    {
        auto text = juce::String (value, 3);

        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        return text == "-0" ? juce::String ("0") : text;
    }

    /** Everything a host would have been handed out of order, plus gestures still open. */
    juce::StringArray protocolErrors() const
    {
        auto all = errors;

        for (const auto& [id, open] : openGestures)
            if (open)
                all.add ("gesture on " + id + " never ended");

        return all;
    }

    /** True when every change of parameterID lies between a note "start" and a note "end": the
        owner heard of the gesture before the value moved and after it settled.
    */
    bool changesLieInsideOwnerGesture (const juce::String& parameterID, const juce::String& start = "start",
                                       const juce::String& end = "end") const
    {
        bool inside = false;

        for (const auto& e : events)
        {
            if (e.kind == Kind::note && e.text == start)    inside = true;
            else if (e.kind == Kind::note && e.text == end) inside = false;
            else if (e.kind == Kind::change && e.text == parameterID && ! inside) return false;
        }

        return true;
    }

    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        if (hostIsWriting || hostIsLoadingState)
            return;

        const auto id = idOf (index);
        checkMessageThread (id);

        if (! openGestures[id])
            errors.add ("change of " + id + " outside a gesture");

        events.push_back ({ Kind::change, id, newValue });
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (hostIsLoadingState)
            return;

        const auto id = idOf (index);
        checkMessageThread (id);

        if (openGestures[id])
            errors.add ("gesture on " + id + " began twice");

        openGestures[id] = true;
        events.push_back ({ Kind::begin, id });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (hostIsLoadingState)
            return;

        const auto id = idOf (index);
        checkMessageThread (id);

        if (! openGestures[id])
            errors.add ("gesture on " + id + " ended without a begin");

        openGestures[id] = false;
        events.push_back ({ Kind::end, id });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    juce::AudioProcessorParameter* findParameter (const juce::String& parameterID) const
    {
        for (auto* parameter : processor.getParameters())
            if (idOf (parameter) == parameterID)
                return parameter;

        return nullptr;
    }

    /** The plug-in's own parameter ID; a hosted plug-in's parameters (JUCE's VST3 hosting) carry
        only the format's numeric IDs, so there the name in lower case stands for it ("Amount" is
        "amount").
    */
    static juce::String idOf (juce::AudioProcessorParameter* parameter)
    {
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            return withID->paramID;

        if (dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter) != nullptr)
            return parameter->getName (100).toLowerCase();

        return {};
    }

    juce::String idOf (int index) const
    {
        if (auto id = idOf (processor.getParameters()[index]); id.isNotEmpty())
            return id;

        return "#" + juce::String (index);
    }

    void checkMessageThread (const juce::String& id)
    {
        // Off the message thread the wrapper sends no beginEdit or performEdit at all.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            errors.add ("callback for " + id + " off the message thread");
    }

    juce::String describe (bool withNotes) const
    {
        juce::StringArray parts;

        for (const auto& e : events)
        {
            switch (e.kind)
            {
                case Kind::begin:   parts.add ("begin " + e.text); break;
                case Kind::end:     parts.add ("end " + e.text); break;
                case Kind::change:  parts.add ("change " + e.text + " " + formatValue (e.value)); break;
                case Kind::note:    if (withNotes) parts.add (e.text); break;
            }
        }

        return parts.joinIntoString (", ");
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
    juce::StringArray errors;
    std::map<juce::String, bool> openGestures;
    bool hostIsWriting = false;
    bool hostIsLoadingState = false;
};
