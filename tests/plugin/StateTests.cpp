/*
 * Checks how parameter values travel into a saved blob and back, and what a damaged or hostile
 * blob can do to them. A blob is an eight-byte header, XML text and a zero byte. Tests restore one
 * through setStateInformation and compare the live values or the blob saved afterwards with a
 * snapshot or a reference instance. The two reader functions are also called directly to look at
 * the parsed tree. Several tests first move the parameters off their defaults, because an unwanted
 * reset would otherwise go unseen.
 */
#include "plugin/ParameterStateXml.h"
#include "plugin/StateBlob.h"
#include "plugin/TidewellAudioProcessor.h"
#include "tests/support/HostileStateBlobs.h"
#include "tests/support/ReferenceParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

namespace
{
using ParameterValues = std::map<juce::String, float>;

// The processor's parameter list supplies the IDs and its parameters member the raw values. Two
// such maps are equal only if they hold the same IDs with exactly the same floats.
ParameterValues valuesOf (TidewellAudioProcessor& processor)
{
    ParameterValues values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();

    return values;
}

/** Moves every parameter away from its default, each to a different value. */
void setDistinctValues (TidewellAudioProcessor& processor)
{
    int index = 0;

    for (auto* parameter : processor.getParameters())
    {
        const auto current = parameter->getValue();
        const auto isToggle = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        // As 7 and 97 share no divisor, the formula does not repeat within 97 indices: index 0
        // gives 0.03, index 1 gives 0.10 and index 14 wraps round to 0.04. The largest result is
        // 0.96, inside the normalised range of 0 to 1. A toggle has just two states, so it is
        // flipped.
        const auto next = isToggle ? 1.0f - current : static_cast<float> ((index * 7 + 3) % 97) / 100.0f;
        parameter->setValueNotifyingHost (next);
        ++index;
    }
}

juce::MemoryBlock savedBlob (TidewellAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// The stored length is passed separately from the text, so a caller can make the two disagree or
// leave out the terminator.
juce::MemoryBlock blobWithXml (const std::string& xml, std::int32_t storedLength, bool terminate = true)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // writeInt stores the length in little-endian order, and the terminator is not counted in it.
    // A text of 100 bytes stores 100 and makes a blob of 109 bytes.
    out.writeInt (storedLength);
    out.write (xml.data(), xml.size());

    if (terminate)
        out.writeByte (0);

    return out.getMemoryBlock();
}

juce::MemoryBlock blobWithXml (const std::string& xml)
{
    return blobWithXml (xml, static_cast<std::int32_t> (xml.size()));
}
} // namespace

TEST (State, SavedBlobHasTheHeaderXmlAndTerminator)
{
    TidewellAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // Header and terminator alone take nine bytes, so a blob with text must be longer. The
    // assertion ends the test before the header of a shorter one is read.
    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto xmlLength = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));

    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    EXPECT_EQ (blob.getSize(), 8 + xmlLength + 1);
    EXPECT_EQ (bytes[8 + xmlLength], '\0');

    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, static_cast<int> (xmlLength)));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    // One child for each reference parameter: a missing or an extra entry changes the count.
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (tidewell::test::referenceParameters.size()));

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
}

TEST (State, RoundTripRestoresEveryParameter)
{
    TidewellAudioProcessor source;
    setDistinctValues (source);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    TidewellAudioProcessor restored;
    // Guards the final comparison: if both instances already held the same values, a restore that
    // did nothing would pass.
    ASSERT_NE (valuesOf (restored), valuesOf (source));
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
}

TEST (State, DamagedBlobsChangeNothing)
{
    for (const auto& c : tidewell::test::hostileStateBlobs())
    {
        // Away from the defaults, so that a blob that reset them would show.
        TidewellAudioProcessor processor;
        setDistinctValues (processor);
        const auto before = valuesOf (processor);
        // The saved bytes are kept besides the values, since a blob could leave something in the
        // state that does not show in the parameter values but would be written out again.
        const auto savedBefore = savedBlob (processor);

        processor.setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size()));

        EXPECT_EQ (valuesOf (processor), before) << c.name;
        EXPECT_EQ (savedBlob (processor), savedBefore) << c.name;
    }
}

TEST (State, ValuesThatAreNotFiniteNumbersKeepTheCurrentValue)
{
    for (const auto& text : tidewell::test::unreadableValueTexts())
    {
        TidewellAudioProcessor processor;
        // 0.3 is the value that must survive. A parameter the state names with an unreadable value
        // keeps what it had, unlike one the state does not name, which goes to its default.
        processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.3f);

        // The text goes in unescaped, so one containing a quote mark would end the attribute
        // early. The readable level beside it shows that one bad value does not cause the whole
        // state to be refused.
        const auto blob = blobWithXml (R"(<PARAMETERS><PARAM id="mix" value=")" + text + R"("/><PARAM id="level" value="0.8"/></PARAMETERS>)");
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 0.3f) << '"' << text << '"';
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("level")->load(), 0.8f) << '"' << text << '"';
    }
}

TEST (State, UnreadableTextsIncludeEveryNonFiniteSpellingOfTheFrameworksReader)
{
    // The framework's reader is the one the values used to reach: what it reads as NaN or
    // infinity, a sign in front included, is among the texts the plug-in refuses.
    const auto refused = tidewell::test::unreadableValueTexts();

    for (const std::string text : { "+nan", "+NaN", "+nan(1)", " +nan", "-nan", "+inf", "-inf", "+Infinity", "1e999", "+1e999" })
    {
        // Confirms first that the framework does read the text as non-finite; 1e999, for example,
        // exceeds the range of a double and becomes infinity.
        EXPECT_FALSE (std::isfinite (juce::String (text).getDoubleValue())) << text;
        // The search wants an exact match, so the entry with a leading space must be listed with
        // that space.
        EXPECT_NE (std::find (refused.begin(), refused.end(), text), refused.end()) << text;
    }
}

TEST (State, HostileContentLeavesOnlyTheLiveValuesOfTheOwnParameters)
{
    TidewellAudioProcessor fresh;
    // Serves as the size limit below: content carried over from a hostile state would make the
    // saved blob grow.
    const auto freshBlob = savedBlob (fresh);

    for (const auto& c : tidewell::test::hostileStateContents())
    {
        TidewellAudioProcessor processor;
        processor.setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size()));

        // What a fresh instance given the same values by the host saves.
        TidewellAudioProcessor reference;

        // The expected values go in through the parameters and not through a blob, so the
        // reference state never touches the hostile content.
        for (const auto& [id, value] : c.values)
            reference.parameters.getParameter (id)->setValueNotifyingHost (value);

        for (const auto& parameter : tidewell::test::referenceParameters)
        {
            const auto value = processor.parameters.getRawParameterValue (parameter.id)->load();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << c.name << ' ' << parameter.id;
            EXPECT_EQ (value, reference.parameters.getRawParameterValue (parameter.id)->load()) << c.name << ' ' << parameter.id;
        }

        const auto saved = savedBlob (processor);
        // Compares whole blobs, so leftover attributes, extra elements or a different number text
        // would show even where the values agree.
        EXPECT_EQ (saved, savedBlob (reference)) << c.name;
        EXPECT_LE (saved.getSize(), freshBlob.getSize()) << c.name;

        // Reads the saved blob back to check its shape: a root without properties, one child for
        // each parameter, and on each child two properties and an ID the plug-in knows.
        const auto tree = tidewell::readStateBlob (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_EQ (tree.getNumChildren(), static_cast<int> (tidewell::test::referenceParameters.size())) << c.name;
        EXPECT_EQ (tree.getNumProperties(), 0) << c.name;

        for (const auto& child : tree)
        {
            EXPECT_EQ (child.getNumProperties(), 2) << c.name;
            EXPECT_NE (fresh.parameters.getParameter (child.getProperty ("id").toString()), nullptr) << c.name;
        }
    }
}

TEST (State, ParametersAStateDoesNotNameTakeTheirDefaults)
{
    TidewellAudioProcessor processor;
    // Starting off the defaults makes a parameter that was merely left alone differ from the
    // expected default.
    setDistinctValues (processor);
    const auto blob = blobWithXml (R"(<PARAMETERS><PARAM id="level" value="0.8"/></PARAMETERS>)");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    for (const auto& parameter : tidewell::test::referenceParameters)
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (parameter.id)->load(),
                         std::string (parameter.id) == "level" ? 0.8f : parameter.defaultValue)
            << parameter.id;
}

TEST (State, SavedStateAfterARestoreIsTheOneAFreshInstanceWrites)
{
    // A state written by hand with short texts: what goes back out is the plug-in's own text
    // of the same values, not the texts it was given.
    TidewellAudioProcessor fresh;
    const auto freshBlob = savedBlob (fresh);
    const auto* bytes = static_cast<const char*> (freshBlob.getData());
    const auto freshXml = std::string (bytes + 8, juce::ByteOrder::littleEndianInt (bytes + 4));

    TidewellAudioProcessor processor;
    // The blobs can only match if 0.4 and 1 are the defaults of level and mix, because the fresh
    // instance has never been changed. If one of those defaults changes, the text here must
    // follow.
    const auto blob = blobWithXml (R"(<PARAMETERS><PARAM id="level" value="0.4"/><PARAM id="mix" value="1"/></PARAMETERS>)");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (savedBlob (processor), freshBlob);
    // The fresh XML must not spell these values the short way. If it did, the comparison above
    // could not tell the plug-in's own text from an echo of the given one.
    EXPECT_EQ (freshXml.find (R"(id="level" value="0.4")"), std::string::npos) << freshXml;
    EXPECT_EQ (freshXml.find (R"(id="mix" value="1")"), std::string::npos) << freshXml;
}

TEST (StateReader, AcceptsWhatTheFrameworkWritesIncludingEscapes)
{
    juce::XmlElement root ("PARAMETERS");
    auto* param = root.createNewChildElement ("PARAM");
    // Covers the five characters XML escapes, a tab and a newline, which a parser may turn into
    // spaces if written raw, and UTF-8 sequences of two and four bytes.
    const auto awkward = juce::String::fromUTF8 ("quote\" amp& lt< gt> apos' tab\t newline\n \xC3\xA9 \xF0\x9F\x8E\xB5");
    param->setAttribute ("id", "level");
    param->setAttribute ("value", awkward);

    // One format puts everything on a single line and the other breaks lines between elements, so
    // the reader has to step over that white space.
    for (const auto& format : { juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat() })
    {
        const auto text = root.toString (format).toStdString();
        // This reader takes bare XML with its length, without header or terminator. It hands the
        // value on as text, so a value that is no number is still a valid tree here.
        const auto tree = tidewell::readParameterStateXml (text.data(), text.size());

        ASSERT_TRUE (tree.isValid()) << text;
        ASSERT_EQ (tree.getNumChildren(), 1);
        EXPECT_EQ (tree.getChild (0).getProperty ("value").toString(), awkward);
    }
}

TEST (StateReader, SurvivesEveryTruncationAndRandomCorruption)
{
    TidewellAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto* bytes = static_cast<const unsigned char*> (saved.getData());
    const auto size = saved.getSize();

    // Each prefix is copied to a buffer of exactly that size, so a reader that runs past
    // the end is caught by the address sanitizer.
    for (std::size_t length = 0; length <= size; ++length)
    {
        // At length 0 the vector is empty and its data pointer may be null, so the reader meets
        // that case too.
        std::vector<unsigned char> prefix (bytes, bytes + length);
        const auto tree = tidewell::readStateBlob (prefix.data(), static_cast<int> (length));
        // A blob lacking only its final zero byte still reads, but a shorter one has less text
        // than its header states. With 109 bytes, lengths 108 and 109 are valid and 107 is not.
        EXPECT_EQ (tree.isValid(), length >= size - 1) << length;
    }

    std::mt19937 random (1234);
    // One instance takes all the corrupted blobs in turn, so whatever an earlier round changed is
    // still there for the later ones.
    TidewellAudioProcessor target;

    for (int round = 0; round < 2000; ++round)
    {
        std::vector<unsigned char> corrupted (bytes, bytes + size);

        // Indices run from 8 to size - 1, which leaves the header intact and puts the damage in
        // the XML or the terminator. Four draws may change fewer than four bytes, as an index or
        // the old byte value can come up again.
        for (int flip = 0; flip < 4; ++flip)
            corrupted[8 + random() % (size - 8)] = static_cast<unsigned char> (random());

        target.setStateInformation (corrupted.data(), static_cast<int> (corrupted.size()));
    }

    // A corrupted digit may still form a readable number, so the values are free to change and
    // only have to be finite.
    for (const auto& [id, value] : valuesOf (target))
        EXPECT_TRUE (std::isfinite (value)) << id;
}
