#include "CoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Wraps an XML text in the framework's binary envelope, as a saved state.
    juce::MemoryBlock envelope (const juce::String& xmlText)
    {
        const auto xml = juce::parseXML (xmlText);
        EXPECT_NE (xml, nullptr) << xmlText;
        juce::MemoryBlock block;
        if (xml != nullptr)
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // Any bytes as the text of a saved state, in the envelope but not parsed.
    juce::MemoryBlock envelopeAround (const void* text, size_t size)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) size);
        out.write (text, size);
        out.writeByte (0);
        out.flush();
        return block;
    }

    // Master Volume of a new processor after restoring raw state text: 1.0,
    // its default, when the state is refused.
    float masterVolumeAfterRestoring (const void* text, size_t size)
    {
        VorsanTembrolinAudioProcessor processor;
        const auto block = envelopeAround (text, size);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        return processor.params[19]->getValue();
    }

    // Restores, and renders a block of no samples, from which on the engine
    // has the restored values.
    void restore (VorsanTembrolinAudioProcessor& processor, const juce::String& xmlText)
    {
        const auto block = envelope (xmlText);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        applyHandedOver (processor);
    }

    std::vector<float> allValues (VorsanTembrolinAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.params)
            values.push_back (parameter->getValue());
        return values;
    }

    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override { changed.push_back (index); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<int> changed;
    };
}

TEST (State, DocumentAndEnvelopeHaveTheSavedLayout)
{
    VorsanTembrolinAudioProcessor processor;
    juce::MemoryBlock block;
    block.append ("junk", 4);   // replaced, not appended to
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto textLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (block.getSize(), 8u + textLength + 1u);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) textLength);
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PRESET");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 22);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PROGRAM");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 0);

    for (int row = 0; row < NumFxParams; ++row)
    {
        SCOPED_TRACE (row);
        const auto* param = xml->getChildElement (row + 1);
        EXPECT_EQ (param->getTagName(), "PARAM");
        ASSERT_EQ (param->getNumAttributes(), 4);
        EXPECT_EQ (param->getAttributeName (0), "NUM");
        EXPECT_EQ (param->getAttributeName (1), "ID");
        EXPECT_EQ (param->getAttributeName (2), "ValueMidi");
        EXPECT_EQ (param->getAttributeName (3), "ValueFloat");
        EXPECT_EQ (param->getIntAttribute ("NUM"), row);
        EXPECT_EQ (param->getStringAttribute ("ID"), FxParams[row].id);
        EXPECT_EQ (param->getIntAttribute ("ValueMidi"), FxParams[row].defaultValue);
        EXPECT_NEAR (param->getDoubleAttribute ("ValueFloat"),
                     (double) FxParams[row].defaultValue / FxParams[row].maxValue, 1e-6);
        EXPECT_EQ (param->getAllSubText(), juce::String::fromUTF8 (FxParams[row].name));
    }
}

TEST (State, SavedSoundRestoresIntoANewProcessor)
{
    VorsanTembrolinAudioProcessor original;
    const int raws[NumFxParams] = { 0, 127, 5, 99, 1, 12, 0, 127, 33, 1, 0, 100, 3, 77, 0, 127, 64, 0, 0, 90, 1 };
    for (int row = 0; row < NumFxParams; ++row)
        original.params[row]->setValueNotifyingHost (normalisedFromRaw (raws[row], FxParams[row].maxValue));

    juce::MemoryBlock saved;
    original.getStateInformation (saved);

    VorsanTembrolinAudioProcessor restored;
    ChangeCounter counter;
    restored.params[7]->addListener (&counter);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.params[7]->removeListener (&counter);
    applyHandedOver (restored);

    EXPECT_EQ (allValues (restored), allValues (original));
    for (int row = 0; row < NumFxParams; ++row)
        EXPECT_EQ (restored.synth->lastValue[row], raws[row]) << row;
    EXPECT_EQ (counter.changed, std::vector<int> { 7 });   // listeners hear of the restore

    // Restoring a default processor's state changes nothing.
    VorsanTembrolinAudioProcessor fresh, target;
    juce::MemoryBlock defaults;
    fresh.getStateInformation (defaults);
    target.setStateInformation (defaults.getData(), (int) defaults.getSize());
    EXPECT_EQ (allValues (target), allValues (fresh));
}

TEST (State, ReaderIsTolerantOfCaseNestingAndUnknownIds)
{
    VorsanTembrolinAudioProcessor processor;
    restore (processor,
             "<preset>"
             "<program><PARAM ID=\"brs_vol\" ValueMidi=\"1\"/></program>"   // nested: not looked at
             "<param ID=\"flt_atk\" ValueMidi=\"10\"/>"                     // tag case does not matter
             "<PARAM ID=\"no_such\" ValueMidi=\"5\"/>"                      // no row: skipped
             "<PARAM ID=\"FLT_DCY\" ValueMidi=\"5\"/>"                      // ID case does: skipped
             "<PARAM ID=\"com_mst\"/>"                                      // missing value reads as 0
             "<OTHER ID=\"flt_res\" ValueMidi=\"50\"/>"
             "<PARAM NUM=\"17\" ID=\"seq_mid\" ValueMidi=\"20\">x</PARAM>"
             "<PARAM ID=\"seq_mid\" ValueMidi=\"30abc\"/>"                  // later wins, leading integer
             "<PARAM ID=\"flt_rng\" ValueMidi=\"abc\"/>"
             "</preset>");

    EXPECT_EQ (processor.params[5]->getValue(), 64.0f / 127.0f);
    EXPECT_EQ (processor.params[0]->getValue(), 10.0f / 127.0f);
    EXPECT_EQ (processor.params[1]->getValue(), 64.0f / 127.0f);
    EXPECT_EQ (processor.params[19]->getValue(), 0.0f);
    EXPECT_EQ (processor.synth->lastValue[19], 0);
    EXPECT_EQ (processor.params[3]->getValue(), 0.0f);
    EXPECT_EQ (processor.params[7]->getValue(), 30.0f / 127.0f);
    EXPECT_EQ (processor.synth->lastValue[7], 30);
    EXPECT_EQ (processor.params[2]->getValue(), 0.0f);
}

TEST (State, RestoredValuesAreClampedToTheRowsRange)
{
    struct Case { const char* id; int row; const char* valueMidi; float stored; int engineRaw; };
    const Case cases[] = {
        { "sft_f16", 9, "127", 1.0f, 1 },    // switches the 16' strings on
        { "sft_f16", 9, "5", 1.0f, 1 },
        { "com_mst", 19, "200", 1.0f, 127 },
        { "com_mst", 19, "-5", 0.0f, 0 },
        { "flt_res", 3, "128", 1.0f, 127 },
        { "brs_tog", 4, "1000", 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " " << c.valueMidi);
        VorsanTembrolinAudioProcessor processor;
        if (c.row == 19)
            processor.SetParameter (19, 50);   // so that a change is visible either way
        restore (processor, juce::String ("<PRESET><PARAM ID=\"") + c.id + "\" ValueMidi=\"" + c.valueMidi + "\"/></PRESET>");
        EXPECT_EQ (processor.params[c.row]->getValue(), c.stored);
        EXPECT_EQ (processor.synth->lastValue[c.row], c.engineRaw);
    }
}

TEST (State, UnreadableDataChangesNothing)
{
    VorsanTembrolinAudioProcessor processor;
    processor.params[0]->setValueNotifyingHost (0.25f);
    const auto before = allValues (processor);

    const char garbage[] = "this is not a saved state at all";
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (garbage, 3);

    juce::MemoryBlock truncated;
    processor.getStateInformation (truncated);
    processor.setStateInformation (truncated.getData(), 40);   // cut inside the XML

    restore (processor, "<SOUND><PARAM ID=\"flt_atk\" ValueMidi=\"1\"/></SOUND>");
    restore (processor, "<PRESET/>");

    EXPECT_EQ (allValues (processor), before);
}

// The framework's parser recurses once per level of nesting: a state of a
// few hundred kilobytes of nested elements crashed the processor with a
// stack overflow. A state with more element tags than a sound could have is
// now refused before it is parsed, like any unreadable state.
TEST (State, StatesWithMoreElementsThanASoundCouldHaveAreNotParsed)
{
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (text, times); };
    const juce::String master = "<PARAM ID=\"com_mst\" ValueMidi=\"3\"/>";

    struct Case { const char* what; juce::String text; bool applied; };
    const Case cases[] = {
        { "nested 100000 deep", "<PRESET>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + master + "</PRESET>", false },
        { "256 elements", "<PRESET>" + repeated ("<b/>", 254) + master + "</PRESET>", true },
        { "257 elements", "<PRESET>" + repeated ("<b/>", 255) + master + "</PRESET>", false },
        { "comments and declarations are not elements",
          "<?xml version=\"1.0\"?><PRESET>" + repeated ("<!-- x --><![CDATA[y]]>", 1000) + master + "</PRESET>", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (masterVolumeAfterRestoring (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()),
                   c.applied ? 3.0f / 127.0f : 1.0f);
    }
}

// The framework's UTF-8 reading steps over the bytes a character's first
// byte announces without looking at them, and its reading of a hexadecimal
// character reference steps past the reference's end: a character or a
// reference cut short at the end of a state made its XML parser read past
// the end of its buffer. It also decodes a stray or overlong sequence to
// ASCII: "<" and the byte 0xBF read as "<?", and the parser looped for ever.
// And it parses an unknown entity whose name begins with "<" as XML, where a
// reference cut short by the entity's ";" read past the end of the name
// (all found by fuzzing). Such text is refused; UTF-8 and the references
// the framework writes are read as before.
TEST (State, TextThatIsNotUtf8OrHasAnUnknownReferenceIsNotParsed)
{
    const juce::String master = "<PRESET><PARAM ID=\"com_mst\" ValueMidi=\"3\"/>";
    struct Case { const char* what; juce::MemoryBlock tail; bool applied; };
    const auto bytes = [] (const auto& text) { return juce::MemoryBlock (text, sizeof (text) - 1); };
    const Case cases[] = {
        { "cut short at the end", bytes ("<a b=\"\xff"), false },
        { "cut short inside", bytes ("<a b=\"\xe2\x82\"/></PRESET>"), false },
        { "a character reference cut short at the end", bytes ("<a b=\"&#x"), false },
        { "a character reference cut short before a zero byte", bytes ("x&#x4\0</PRESET>"), false },
        { "a stray byte that reads as '?' after '<'", bytes ("x<\xbfx?>c</PRESET>"), false },
        { "an overlong '?' after '<'", bytes ("x<\xc0\xbfx?>c</PRESET>"), false },
        { "a lone continuation byte", bytes ("<a b=\"\x80\"/></PRESET>"), false },
        { "a surrogate", bytes ("<a b=\"\xed\xa0\x80\"/></PRESET>"), false },
        { "beyond U+10FFFF", bytes ("<a b=\"\xf4\x90\x80\x80\"/></PRESET>"), false },
        { "an unknown entity named in XML, with a reference cut short by its end", bytes ("x&<a>&#x31;</PRESET>"), false },
        { "an unknown named entity", bytes ("x&nbsp;</PRESET>"), false },
        { "a hexadecimal reference of nine digits", bytes ("&#x000000041;</PRESET>"), false },
        { "a character reference", bytes ("&#x41;<a b=\"&#X42;\"/></PRESET>"), true },
        { "named and decimal references, in any case", bytes ("&amp;&QUOT;&Apos;&lt;&gt;<a b=\"&#65;\"/></PRESET>"), true },
        { "two, three and four bytes", bytes ("<a b=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\"/></PRESET>"), true },
        { "the highest characters of each length",
          bytes ("<a b=\"\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf\"/></PRESET>"), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock text (master.toRawUTF8(), master.getNumBytesAsUTF8());
        text.append (c.tail.getData(), c.tail.getSize());
        EXPECT_EQ (masterVolumeAfterRestoring (text.getData(), text.getSize()), c.applied ? 3.0f / 127.0f : 1.0f);
    }
}

// After a processing instruction followed by text inside an element, the
// framework's parser looped for ever (found by fuzzing: a restored state
// froze the program). Only the XML declaration at the start is accepted.
TEST (State, ProcessingInstructionsAfterTheDeclarationAreNotParsed)
{
    const juce::String master = "<PARAM ID=\"com_mst\" ValueMidi=\"3\"/>";
    struct Case { juce::String text; bool applied; };
    const Case cases[] = {
        { "<PRESET>x<?x?>c" + master + "</PRESET>", false },
        { "<PRESET><?x?>" + master + "</PRESET>", false },
        { "<PRESET>" + master + "<a b=\"<?\"/></PRESET>", false },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PRESET>" + master + "</PRESET>", true },
        { "\n <?xml version=\"1.0\"?>\n<PRESET>" + master + "</PRESET>", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (masterVolumeAfterRestoring (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()),
                   c.applied ? 3.0f / 127.0f : 1.0f);
    }
}
