/*
 * Checks the processor's saved-state block end to end: the tests build blocks by hand with
 * containerOfBytes, container and stateXml, load them with setStateInformation, and compare
 * parameter values through Snapshot and the saved bytes through save. Rejected blocks must leave
 * values, the restore count, the pending reset and the next save exactly as they were. Accepted
 * ones count one restore, leave a reset pending and repair every field into range. Most tests
 * first call setNonDefaults, so that a field falling back to its default shows up as a change. The
 * last two tests exercise SavedState's number parsers directly.
 */
#include "ProcessorTestHelpers.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

namespace
{
    // Builds a block in the layout the first test checks: the magic int, a length int, the text
    // bytes and one zero byte. The length is the text size plus one for that zero byte plus
    // lengthAdjust, so for a 10-byte text and an adjust of -11 the field reads 0 while all 10
    // bytes are still written.
    juce::MemoryBlock containerOfBytes (const std::string& text, int lengthAdjust = 0)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // writeInt stores little-endian, matching the littleEndianInt reads in the first test.
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size() + 1 + lengthAdjust);
        out.write (text.data(), text.size());
        out.writeByte (0);
        out.flush();
        return block;
    }

    juce::MemoryBlock container (const juce::String& xml, int lengthAdjust = 0)
    {
        return containerOfBytes (xml.toStdString(), lengthAdjust);
    }

    // Puts children inside a root element of the given tag, after the XML prolog, all on one line.
    // This is the shape the first test expects a saved state to start with. An empty
    // rootAttributes still leaves a blank after the tag name.
    juce::String stateXml (const juce::String& rootAttributes, const juce::String& children, const juce::String& tag = "PARAMETERS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + " " + rootAttributes + ">" + children + "</" + tag + ">";
    }

    // One child per parameter, each away from zero; loaded together they give the snapshot {0.5,
    // 1, 3, 2, 1}.
    const juce::String allFive = "<PARAM id=\"amount\" value=\"0.5\"/><PARAM id=\"mode\" value=\"1\"/>"
                                 "<PARAM id=\"preset\" value=\"3\"/><PARAM id=\"field\" value=\"2\"/>"
                                 "<PARAM id=\"range\" value=\"1\"/>";

    struct Snapshot
    {
        // Raw parameter values as the parameter tree holds them, in the order Snapshot::of reads
        // them and the case tables list them.
        float amount, mode, preset, field, range;

        static Snapshot of (VeskAudioProcessor& p)
        {
            const auto v = [&] (const char* id) { return p.parameters.getRawParameterValue (id)->load(); };
            return { v ("amount"), v ("mode"), v ("preset"), v ("field"), v ("range") };
        }

        bool operator== (const Snapshot& o) const
        {
            // Compares raw bytes rather than using float ==, so a NaN equals an identical NaN and
            // 0 differs from -0, and a load that leaves either behind is caught.
            return std::memcmp (this, &o, sizeof (Snapshot)) == 0;
        }
    };

    // Lets gtest print both snapshots when an EXPECT_EQ on them fails.
    std::ostream& operator<< (std::ostream& os, const Snapshot& s)
    {
        return os << "{" << s.amount << ", " << s.mode << ", " << s.preset << ", " << s.field << ", " << s.range << "}";
    }

    /** A processor with every parameter away from its default. */
    void setNonDefaults (VeskAudioProcessor& p)
    {
        // Every value differs from the 0 a fresh processor saves, so any field a load sends back
        // to its default shows as 0 in the snapshots below.
        setParameter (p, "amount", 0.7f);
        setParameter (p, "mode", 1.0f);
        setParameter (p, "preset", 6.0f);
        setParameter (p, "field", 1.0f);
        setParameter (p, "range", 3.0f);
    }

    // Returns what a host would receive from getStateInformation.
    juce::MemoryBlock save (VeskAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

TEST (SavedState, AFreshProcessorSavesTheDocumentedBlock)
{
    VeskAudioProcessor processor;
    const auto block = save (processor);

    // At least the 8 header bytes and the trailing zero, with text between them.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (block.getData()), 0x21324356u);
    // The length field counts the text alone: the block size minus the 8 header bytes and the
    // final zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4)), block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS "));
    // The whole XML is on one line.
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("stateSchema"), juce::String ("2"));
    EXPECT_EQ (xml->getStringAttribute ("presetId"), juce::String ("Signature"));
    // Exactly one child per parameter and no others.
    EXPECT_EQ (xml->getNumChildElements(), 5);

    for (const auto* id : { "amount", "mode", "preset", "field", "range" })
    {
        const auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        // A fresh processor saves 0 for every parameter; -1 comes back only if the value attribute
        // is missing.
        EXPECT_EQ (child->getDoubleAttribute ("value", -1.0), 0.0) << id;
    }
}

TEST (SavedState, SaveLoadSaveIsByteForByte)
{
    VeskAudioProcessor source;
    setNonDefaults (source);
    // 0.123 is a value a load keeps as it is (the off-grid case below lands on it), so the exact
    // snapshot comparison holds.
    setParameter (source, "amount", 0.123f);
    const auto first = save (source);

    VeskAudioProcessor target;
    target.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (Snapshot::of (target), Snapshot::of (source));
    // One accepted load counts once and leaves a reset pending for the engine.
    EXPECT_EQ (target.getStateRestoreCount(), 1u);
    EXPECT_TRUE (target.isResetPending());

    const auto second = save (target);
    // Saving what was loaded gives back the very same bytes.
    EXPECT_EQ (first, second);

    // Loading into the source again changes nothing either.
    source.setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_EQ (save (source), first);
}

TEST (SavedState, BadBlocksAreIgnoredWithNothingChanged)
{
    const auto good = stateXml ("stateSchema=\"2\"", allFive);
    auto wrongMagic = container (good);
    // Only the first magic byte changes; the length and text stay valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // One byte over 1 MiB, with a valid container at its start, so the size alone is why it is
    // refused.
    juce::MemoryBlock tooLong (1048577);
    tooLong.copyFrom (container (good).getData(), 0, container (good).getSize());

    juce::MemoryBlock eightBytes (8);
    // Only the magic and the length, with no text.
    eightBytes.copyFrom (container (good).getData(), 0, 8);

    // 200000 elements opened and never closed, to hit the nesting limit.
    std::string deep = "<?xml version=\"1.0\"?> <PARAMETERS>";
    for (int i = 0; i < 200000; ++i) deep += "<a>";

    // Zero length: for N text bytes the field is N+1-N-1 = 0; negative length gives N+1-N-100 =
    // -99. In the UTF-8 case, offset 77, counted through the prolog and `<PARAMETERS
    // stateSchema="2" presetId="`, is the A of AB, so both letters become the bytes 0xff 0xfe.
    // Schemas 0, 3, -2, empty, text and huge are refused, while 1, 2.7, " 2" and a missing one are
    // accepted in the next test.
    const struct { const char* name; juce::MemoryBlock block; } cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "over 1 MiB", tooLong },
        { "wrong magic", wrongMagic },
        { "zero length", container (good, -(int) good.getNumBytesAsUTF8() - 1) },
        { "negative length", container (good, -(int) good.getNumBytesAsUTF8() - 100) },
        { "not XML", container ("this is not xml <<<") },
        { "not UTF-8", containerOfBytes (stateXml ("stateSchema=\"2\" presetId=\"AB\"", allFive).toStdString().replace (77, 2, "\xff\xfe")) },
        { "truncated XML", container (good.substring (0, good.length() / 2)) },
        { "wrong root", container (stateXml ("stateSchema=\"2\"", allFive, "SETTINGS")) },
        { "schema 0", container (stateXml ("stateSchema=\"0\"", allFive)) },
        { "schema 3", container (stateXml ("stateSchema=\"3\"", allFive)) },
        { "schema empty", container (stateXml ("stateSchema=\"\"", allFive)) },
        { "schema text", container (stateXml ("stateSchema=\"two\"", allFive)) },
        { "schema -2", container (stateXml ("stateSchema=\"-2\"", allFive)) },
        { "schema huge", container (stateXml ("stateSchema=\"99999999999999999999999\"", allFive)) },
        { "nested too deep", container (juce::String (deep)) },
        { "name starting with a digit", container (stateXml ("", "<3PARAM id=\"amount\" value=\"1\"/>")) },
        { "attribute name starting with a dash", container (stateXml ("-x=\"1\"", allFive)) },
        { "non-UTF encoding", container ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?> <PARAMETERS/>") },
        { "instruction inside", container (stateXml ("", "<?pi x?>text" + allFive)) },
    };

    for (const auto& c : cases)
    {
        // Names the case in any failure message from this iteration.
        SCOPED_TRACE (c.name);
        VeskAudioProcessor processor;
        setNonDefaults (processor);
        const auto before = Snapshot::of (processor);
        const auto savedBefore = save (processor);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (Snapshot::of (processor), before);
        EXPECT_EQ (processor.getStateRestoreCount(), 0u);
        EXPECT_FALSE (processor.isResetPending());
        // The next save must also keep the old attributes and children, not only the old values.
        EXPECT_EQ (save (processor), savedBefore);
    }

    VeskAudioProcessor processor;
    // A null pointer with a non-zero size is refused as well.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (processor.getStateRestoreCount(), 0u);
}

// Per the table, amounts of 1.5 and -3 clamp to 1 and 0, while nan, inf, 1e300, text or a missing
// value fall back to 0. 0.12345 lands on 0.123, and choices round (range 2.4 gives 2) or clamp
// (field 9 gives 2). An id in another case is ignored. A presetId naming a preset, with blanks and
// case ignored, wins over the child ("  air " gives 2, not 5). An unknown or empty name keeps the
// child's index.
TEST (SavedState, AcceptedBlocksAreRepairedFieldByField)
{
    // Expected values: amount, mode, preset, field, range after loading into a processor whose
    // parameters were all away from their defaults.
    const struct { const char* name; juce::String xml; Snapshot expected; } cases[] = {
        { "all five", stateXml ("stateSchema=\"2\"", allFive), { 0.5f, 1, 3, 2, 1 } },
        { "no schema", stateXml ("", allFive), { 0.5f, 1, 3, 2, 1 } },
        { "schema 1", stateXml ("stateSchema=\"1\"", allFive), { 0.5f, 1, 3, 2, 1 } },
        { "schema 2.7", stateXml ("stateSchema=\"2.7\"", allFive), { 0.5f, 1, 3, 2, 1 } },
        { "schema with blank", stateXml ("stateSchema=\" 2\"", allFive), { 0.5f, 1, 3, 2, 1 } },
        { "lower-case root", stateXml ("", allFive, "parameters"), { 0.5f, 1, 3, 2, 1 } },
        { "nothing inside", stateXml ("", ""), { 0, 0, 0, 0, 0 } },
        { "amount too high", stateXml ("", "<PARAM id=\"amount\" value=\"1.5\"/>"), { 1, 0, 0, 0, 0 } },
        { "amount negative", stateXml ("", "<PARAM id=\"amount\" value=\"-3\"/>"), { 0, 0, 0, 0, 0 } },
        { "amount off grid", stateXml ("", "<PARAM id=\"amount\" value=\"0.12345\"/>"), { 0.123f, 0, 0, 0, 0 } },
        { "amount nan", stateXml ("", "<PARAM id=\"amount\" value=\"nan\"/>"), { 0, 0, 0, 0, 0 } },
        { "amount inf", stateXml ("", "<PARAM id=\"amount\" value=\"inf\"/>"), { 0, 0, 0, 0, 0 } },
        { "amount 1e300", stateXml ("", "<PARAM id=\"amount\" value=\"1e300\"/>"), { 0, 0, 0, 0, 0 } },
        { "amount text", stateXml ("", "<PARAM id=\"amount\" value=\"loud\"/>"), { 0, 0, 0, 0, 0 } },
        { "amount no value", stateXml ("", "<PARAM id=\"amount\"/>"), { 0, 0, 0, 0, 0 } },
        { "id in other case", stateXml ("", "<PARAM id=\"Amount\" value=\"0.9\"/>"), { 0, 0, 0, 0, 0 } },
        { "choice off grid", stateXml ("", "<PARAM id=\"range\" value=\"2.4\"/><PARAM id=\"field\" value=\"9\"/>"), { 0, 0, 0, 2, 2 } },
        { "preset by name", stateXml ("presetId=\"  air \"", "<PARAM id=\"preset\" value=\"5\"/>"), { 0, 0, 2, 0, 0 } },
        { "unknown preset name", stateXml ("presetId=\"Nope\"", "<PARAM id=\"preset\" value=\"5\"/>"), { 0, 0, 5, 0, 0 } },
        { "empty preset name", stateXml ("presetId=\"\"", "<PARAM id=\"preset\" value=\"5\"/>"), { 0, 0, 5, 0, 0 } },
        { "name without child", stateXml ("presetId=\"TOP END\"", ""), { 0, 0, 7, 0, 0 } },
        // JUCE's parameter tree follows the last child with a parameter's id, of any type:
        // those must be repaired too.
        { "duplicate nan", stateXml ("", "<PARAM id=\"amount\" value=\"0.4\"/><PARAM id=\"amount\" value=\"nan\"/>"), { 0, 0, 0, 0, 0 } },
        { "duplicate inf", stateXml ("", "<PARAM id=\"amount\" value=\"0.4\"/><PARAM id=\"amount\" value=\"-inf\"/>"), { 0, 0, 0, 0, 0 } },
        { "foreign element", stateXml ("", "<PARAM id=\"amount\" value=\"0.4\"/><X id=\"amount\" value=\"7\"/>"), { 1, 0, 0, 0, 0 } },
        { "foreign only", stateXml ("", "<X id=\"mode\" value=\"nan\"/>"), { 0, 0, 0, 0, 0 } },
        { "duplicate preset and name", stateXml ("presetId=\"Wide\"", "<PARAM id=\"preset\" value=\"1\"/><PARAM id=\"preset\" value=\"6\"/>"), { 0, 0, 3, 0, 0 } },
        { "text content", stateXml ("", "hello<PARAM id=\"amount\" value=\"0.2\">text</PARAM>"), { 0.2f, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskAudioProcessor processor;
        setNonDefaults (processor);
        const auto block = container (c.xml);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        // Every case here counts as one restore and leaves a reset pending, even an empty root.
        EXPECT_EQ (processor.getStateRestoreCount(), 1u);
        EXPECT_TRUE (processor.isResetPending());
        EXPECT_EQ (Snapshot::of (processor), c.expected);

        // Whatever was loaded, every parameter is finite and inside its range.
        for (auto* p : processor.getParameters())
        {
            EXPECT_TRUE (std::isfinite (p->getValue()));
            EXPECT_GE (p->getValue(), 0.0f);
            EXPECT_LE (p->getValue(), 1.0f);
        }

        // And what it saves next names a real preset that matches the index.
        const auto saved = juce::AudioProcessor::getXmlFromBinary (save (processor).getData(), (int) save (processor).getSize());
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("presetId"), getPresetDefinition ((int) c.expected.preset).name);
        // Schemas 1, 2.7, " 2" and a missing one are all written back as 2.
        EXPECT_EQ (saved->getIntAttribute ("stateSchema"), 2);
    }
}

TEST (SavedState, ALengthBeyondTheBlockStillLoadsTheTextThatIsThere)
{
    VeskAudioProcessor processor;
    // The length field claims 5000 bytes more than the text has; the load still reads the text up
    // to the block's end and gets all five values.
    const auto block = container (stateXml ("", allFive), 5000);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (Snapshot::of (processor), (Snapshot { 0.5f, 1, 3, 2, 1 }));
}

TEST (SavedState, UnknownAttributesAndChildrenSurvive)
{
    VeskAudioProcessor processor;
    // A lower-case root, an older schema, an unknown attribute and an unknown child. The save
    // keeps the tag, attribute and child, raises the schema to 2 and writes presetId Wide, the
    // name of preset index 3 from allFive.
    const auto block = container (stateXml ("stateSchema=\"1\" futureFlag=\"yes\"",
                                            allFive + "<EXTRA note=\"kept\"><INNER a=\"1\"/></EXTRA>", "parameters"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto saved = save (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("parameters"));
    EXPECT_EQ (xml->getStringAttribute ("futureFlag"), juce::String ("yes"));
    EXPECT_EQ (xml->getIntAttribute ("stateSchema"), 2);
    EXPECT_EQ (xml->getStringAttribute ("presetId"), juce::String ("Wide"));

    const auto* extra = xml->getChildByName ("EXTRA");
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getStringAttribute ("note"), juce::String ("kept"));
    EXPECT_NE (extra->getChildByName ("INNER"), nullptr);
}

TEST (SavedState, AMissingChildTakesItsDefaultAndIsAppended)
{
    VeskAudioProcessor processor;
    setNonDefaults (processor);
    // Every id but field: the load sets field to index 0, and the state tree gains a field child
    // after the four loaded ones, at index 4.
    const auto block = container (stateXml ("", "<PARAM id=\"amount\" value=\"0.25\"/><PARAM id=\"mode\" value=\"1\"/>"
                                                "<PARAM id=\"preset\" value=\"2\"/><PARAM id=\"range\" value=\"3\"/>"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.getFieldIndex(), 0);
    EXPECT_EQ (processor.parameters.state.getNumChildren(), 5);
    EXPECT_EQ (processor.parameters.state.getChild (4).getProperty ("id").toString(), juce::String ("field"));
}

TEST (SavedState, ALoadResetsTheEngineAtTheCurrentAmount)
{
    // An instance running fully wet loads a project whose amount is 0: the next block is the
    // untouched input.
    VeskAudioProcessor processor;
    // Thirty stereo blocks at amount 1 leave the engine fully wet before the load.
    runFullyWet (processor);

    const auto state = container (stateXml ("", "<PARAM id=\"amount\" value=\"0\"/>"));
    processor.setStateInformation (state.getData(), (int) state.getSize());

    // Compared bit for bit, so any trace of the earlier wet processing in this block fails the
    // test.
    EXPECT_TRUE (nextBlockIsUntouched (processor));
}

TEST (SavedState, LeadingNumberParsing)
{
    // Leading blanks are skipped and text after the number is ignored ("2.5abc" gives 2.5). An
    // empty or non-numeric string gives 0. An exponent past double's range gives plus or minus
    // infinity, and one far below it gives 0.
    const auto inf = std::numeric_limits<double>::infinity();
    const struct { const char* text; double value; } cases[] = {
        { "0.5", 0.5 }, { " 0.25", 0.25 }, { "+1", 1.0 }, { "-3", -3.0 }, { "0.12345", 0.12345 },
        { "1e300", 1e300 }, { "1e999", inf }, { "-1e999", -inf }, { "2.5abc", 2.5 }, { "", 0.0 },
        { "abc", 0.0 }, { ".5", 0.5 }, { "3e33333333333333333333", inf }, { "7e-99999999999", 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SavedState::parseLeadingNumber (c.text), c.value) << '"' << c.text << '"';

    // Checked apart because NaN never compares equal under EXPECT_EQ.
    EXPECT_TRUE (std::isnan (SavedState::parseLeadingNumber ("nan")));
}

TEST (SavedState, LeadingIntegerParsing)
{
    // Reading stops at the first non-digit, so "2.7" gives 2 and "x2" gives 0. Blanks, tabs and
    // newlines before the number are skipped, and a value beyond int64_t clamps to its maximum.
    const struct { const char* text; int64_t value; } cases[] = {
        { "2", 2 }, { " 2", 2 }, { "2.7", 2 }, { "+1", 1 }, { "-3", -3 }, { "", 0 }, { "x2", 0 },
        { "\t\n 12abc", 12 }, { "99999999999999999999999", std::numeric_limits<int64_t>::max() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SavedState::parseLeadingInteger (c.text), c.value) << '"' << c.text << '"';
}
