/*
 * Checks how the processor saves and restores the stored last export. getStateInformation writes a
 * Lexameter root with a version attribute and an optional LastExport element, whose Map child
 * holds the level history as base64 float arrays, and setStateInformation reads it back through
 * PassResult::fromXml. Helpers build state blocks from XML text or from a PassResult, and
 * fullRecord fills every field so that each one can be compared after the round trip. The
 * remaining tests fix the text form of numbers and how damaged input falls back to defaults. They
 * also check that unreadable data leaves the stored record and changeCounter as they were.
 */
#include "ProcessorHarness.h"
#include "SavedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using Lexameter::History;
using Lexameter::Measurement;
using Lexameter::PassResult;
using Lexameter::test::ProcessorHarness;

namespace
{
    // Converts XML text into the framework's binary state form, the one setStateInformation
    // expects; if parsing fails the test fails and the block stays empty.
    juce::MemoryBlock wrap (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        const auto xml = juce::parseXML (xmlText);
        EXPECT_NE (xml, nullptr) << xmlText;

        if (xml != nullptr)
            juce::AudioProcessor::copyXmlToBinary (*xml, block);

        return block;
    }

    void restore (LexameterProcessor& p, const juce::MemoryBlock& block)
    {
        // The size is cast to int because setStateInformation takes an int size.
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Returns null when the written block cannot be read back as XML.
    std::unique_ptr<juce::XmlElement> savedXml (LexameterProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    juce::String floats (std::initializer_list<float> values)
    {
        // Encodes the listed floats in the form the Map arrays use.
        return Lexameter::encodeFloats (values.begin(), (int) values.size());
    }

    juce::String floatsOfLength (int count, float value = 0.25f)
    {
        // Builds an array of count equal values, to test how array lengths are read.
        std::vector<float> v ((size_t) count, value);
        return Lexameter::encodeFloats (v.data(), count);
    }

    // Gives every measurement field a value that differs from its default, and a history filled to
    // capacity, so a field lost or swapped in the round trip shows up.
    PassResult fullRecord()
    {
        PassResult r;
        auto& m = r.measurement;
        m.kind = Measurement::exported;
        m.finished = true;
        m.pass = 17;
        m.seconds = 1234.5678f;
        m.rms = -20.123457f;
        m.peak = -3.0000002f;
        m.truePeak = -2.7f;
        m.noise = -63.33f;
        m.head = 1.02f;
        m.tail = 30.0f;
        m.headSilent = true;
        m.tailSilent = false;
        m.gapSilence = 0.26f;
        m.noiseGated = true;
        m.channels = 2;
        m.sameChannels = true;
        m.sampleRate = 44100.0f;
        m.startSeconds = 0.1f;
        // This value needs more than 32 bits, so it checks that finishedAt is kept as a 64-bit
        // integer.
        r.finishedAt = 1765618314123;

        auto h = std::make_shared<History>();
        h->numBins = History::maxBins;
        h->binSeconds = 0.8;
        h->numEvents = History::maxEvents;
        h->eventsTotal = 100;

        for (int i = 0; i < History::maxBins; ++i)
        {
            // Powers span about ten decades with uneven mantissas, so any loss of float precision
            // in the text form would show.
            h->power[i] = std::pow (10.0f, -(float) (i % 97) * 0.1f) / 3.0f;
            // The small offset keeps bin 0 from being exactly zero.
            h->peak[i] = (float) i / 1024.0f + 1.0e-7f;
        }

        for (int i = 0; i < History::maxEvents; ++i)
        {
            h->eventSeconds[i] = (float) i * 13.37f;
            h->eventPeak[i] = 0.70794576f + (float) i * 0.001f;
        }

        r.history = h;
        return r;
    }

    /** A state that the processor wrote, with the given record stored. */
    juce::MemoryBlock stateOf (const PassResult& record)
    {
        // Same root tag and version that getStateInformation writes, as the first test checks.
        juce::XmlElement root ("Lexameter");
        root.setAttribute ("version", 1);
        root.addChildElement (record.createXml().release());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }
}

//==============================================================================
TEST (SavedState, WithoutALastExportTheDocumentIsTheRootAlone)
{
    ProcessorHarness h;
    const auto xml = savedXml (h.processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Lexameter");
    // The version is the only attribute of the root.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST (SavedState, WrittenStateReadsBackTheSameRecord)
{
    ProcessorHarness h;
    const auto original = fullRecord();
    // Restoring first makes the processor hold the record, so the next save has to write it out
    // itself.
    restore (h.processor, stateOf (original));

    // Written again by the processor and read by a fresh one.
    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);
    ProcessorHarness other;
    restore (other.processor, saved);

    const auto r = other.processor.getStoredLastExport();
    EXPECT_EQ (r.measurement.toFloats(), original.measurement.toFloats());
    EXPECT_EQ (r.finishedAt, original.finishedAt);
    ASSERT_NE (r.history, nullptr);

    const auto& a = *original.history;
    const auto& b = *r.history;
    EXPECT_EQ (b.binSeconds, a.binSeconds);
    EXPECT_EQ (b.numBins, a.numBins);
    EXPECT_EQ (b.numEvents, a.numEvents);
    EXPECT_EQ (b.eventsTotal, a.eventsTotal);

    for (int i = 0; i < a.numBins; ++i)
    {
        ASSERT_EQ (b.power[i], a.power[i]) << i;
        ASSERT_EQ (b.peak[i], a.peak[i]) << i;
    }

    for (int i = 0; i < a.numEvents; ++i)
    {
        ASSERT_EQ (b.eventSeconds[i], a.eventSeconds[i]) << i;
        ASSERT_EQ (b.eventPeak[i], a.eventPeak[i]) << i;
    }

    // On the message thread the restore also updates lastExport straight away.
    EXPECT_EQ (other.processor.lastExport.measurement.toFloats(), original.measurement.toFloats());
}

TEST (SavedState, AttributesInTheirOrderAndForm)
{
    const auto xml = fullRecord().createXml();
    const juce::StringArray expected { "kind", "finished", "pass", "seconds", "rms", "peak", "truePeak",
                                       "noise", "head", "tail", "headSilent", "tailSilent", "gapSilence",
                                       "noiseGated", "channels", "sameChannels", "sampleRate",
                                       "startSeconds", "finishedAt" };
    // The count ensures no attribute is added or dropped, and the loop checks their order.
    ASSERT_EQ (xml->getNumAttributes(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expected[i]);

    EXPECT_EQ (xml->getTagName(), "LastExport");
    // kind and the flags are written as floats with one decimal, like every measurement field,
    // while finishedAt stays an integer.
    EXPECT_EQ (xml->getStringAttribute ("kind"), "2.0");
    EXPECT_EQ (xml->getStringAttribute ("finished"), "1.0");
    EXPECT_EQ (xml->getStringAttribute ("tailSilent"), "0.0");
    EXPECT_EQ (xml->getStringAttribute ("finishedAt"), "1765618314123");

    EXPECT_EQ (xml->getStringAttribute ("pass"), "17.0");
    EXPECT_EQ (xml->getStringAttribute ("sampleRate"), "44100.0");
    EXPECT_EQ (xml->getStringAttribute ("tail"), "30.0");

    const auto* map = xml->getChildByName ("Map");
    ASSERT_NE (map, nullptr);
    const juce::StringArray mapAttributes { "binSeconds", "eventsTotal", "power", "peak", "eventSeconds", "eventPeak" };
    ASSERT_EQ (map->getNumAttributes(), mapAttributes.size());

    for (int i = 0; i < mapAttributes.size(); ++i)
        EXPECT_EQ (map->getAttributeName (i), mapAttributes[i]);

    EXPECT_EQ (map->getStringAttribute ("binSeconds"), "0.8");
    EXPECT_EQ (map->getStringAttribute ("eventsTotal"), "100");
    // 1024 bins of 4 bytes are 4096 bytes, which base64 writes as 1366 groups of 4 characters,
    // 5464 in all; 64 events give 256 bytes and 344 characters.
    EXPECT_EQ (map->getStringAttribute ("power").length(), 5464);
    EXPECT_EQ (map->getStringAttribute ("eventPeak").length(), 344);
    // The encoded arrays contain no line breaks, so each one stays on a single attribute line.
    EXPECT_FALSE (map->getStringAttribute ("peak").containsAnyOf ("\r\n"));
}

TEST (SavedState, DefaultLevelsAndTimesAreWrittenAsWholeNumbersWithOneDecimal)
{
    PassResult record;
    record.measurement.kind = Measurement::exported;
    record.history = std::make_shared<History>();
    const auto xml = record.createXml();

    struct Case { const char* attribute; const char* text; };
    // Defaults of a bare record: levels at -100, head and start at -1, counts and flags at 0.
    const Case cases[] { { "kind", "2.0" }, { "finished", "0.0" }, { "pass", "0.0" }, { "rms", "-100.0" },
                         { "truePeak", "-100.0" }, { "head", "-1.0" }, { "channels", "0.0" },
                         { "startSeconds", "-1.0" }, { "finishedAt", "0" } };

    for (const auto& c : cases)
        EXPECT_EQ (xml->getStringAttribute (c.attribute), c.text) << c.attribute;

    // An empty map: the bin length, no events, and empty arrays.
    const auto* map = xml->getChildByName ("Map");
    ASSERT_NE (map, nullptr);
    // An empty map still writes the default 0.1 s bin length.
    EXPECT_EQ (map->getStringAttribute ("binSeconds"), "0.1");
    EXPECT_EQ (map->getStringAttribute ("eventsTotal"), "0");

    for (const auto* array : { "power", "peak", "eventSeconds", "eventPeak" })
    {
        // Each array attribute is written even when empty, and never left out.
        EXPECT_TRUE (map->hasAttribute (array)) << array;
        EXPECT_TRUE (map->getStringAttribute (array).isEmpty()) << array;
    }
}

TEST (SavedState, RecordWithoutHistoryHasNoMap)
{
    auto record = fullRecord();
    record.history.reset();
    // Without a history no Map child is written, and restoring keeps the rest of the record with a
    // null history.
    EXPECT_EQ (record.createXml()->getNumChildElements(), 0);

    ProcessorHarness h;
    restore (h.processor, stateOf (record));
    EXPECT_EQ (h.processor.getStoredLastExport().history, nullptr);
    EXPECT_EQ (h.processor.getStoredLastExport().measurement.pass, 17);
}

TEST (SavedState, MapArraysAreReadUpToTheShorterOneAndTheCapacity)
{
    struct Case { juce::String power, peak, eventSeconds, eventPeak, eventsTotal; int bins, events, total; };
    // Bins are the shorter of power and peak, capped at 1024, and events the shorter of the two
    // event arrays, capped at 64. An undecodable array counts as empty. eventsTotal is raised to
    // at least the event count and saturates at int max. So 1100 bins become 1024, "2" with 5
    // events becomes 5, and "-4" with 1 event becomes 1.
    const Case cases[] {
        { floatsOfLength (10), floatsOfLength (8), {}, {}, {}, 8, 0, 0 },
        { floatsOfLength (1100), floatsOfLength (1100), floatsOfLength (70), floatsOfLength (70), "70", 1024, 64, 70 },
        { floatsOfLength (3), "not base64!", floatsOfLength (5), floatsOfLength (5), "2", 0, 5, 5 },
        { "AAAAAAAAAA==", "AAAAAAAAAA==", "AAAAAAA=", "AAAAAAA=", "-4", 1, 1, 1 },    // 7 and 5 bytes
        { {}, {}, floatsOfLength (3), floatsOfLength (3, 0.9f), {}, 0, 3, 3 },
        { floatsOfLength (2), floatsOfLength (2), floatsOfLength (2), "=AAA", "99999999999999999", 2, 0, std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bins) + " bins, " + juce::String (c.events) + " events");
        juce::XmlElement lastExport ("LastExport");
        lastExport.setAttribute ("kind", 2.0);
        auto* map = lastExport.createNewChildElement ("Map");
        map->setAttribute ("power", c.power);
        map->setAttribute ("peak", c.peak);
        map->setAttribute ("eventSeconds", c.eventSeconds);
        map->setAttribute ("eventPeak", c.eventPeak);

        // An empty string in the table means the attribute is left out.
        if (c.eventsTotal.isNotEmpty())
            map->setAttribute ("eventsTotal", c.eventsTotal);

        const auto r = PassResult::fromXml (lastExport);
        ASSERT_NE (r.history, nullptr);
        EXPECT_EQ (r.history->numBins, c.bins);
        EXPECT_EQ (r.history->numEvents, c.events);
        EXPECT_EQ (r.history->eventsTotal, c.total);
        // No binSeconds attribute is given, so each case gets the 0.1 s default.
        EXPECT_EQ (r.history->binSeconds, 0.1);
    }
}

TEST (SavedState, DecodingFloats)
{
    // Filled with 7.0 as a sentinel, so any write into the destination can be seen.
    float dest[History::maxEvents];
    std::fill (std::begin (dest), std::end (dest), 7.0f);

    EXPECT_EQ (Lexameter::decodeFloats (juce::String(), dest), 0);
    // Three bytes are less than one float, so nothing is decoded and the destination stays as it
    // was.
    EXPECT_EQ (Lexameter::decodeFloats (juce::String ("AAAA"), dest), 0);     // 3 bytes
    EXPECT_EQ (dest[0], 7.0f);

    // A character outside the alphabet, or padding in the first two places, leaves the destination.
    for (const auto* bad : { "AACAPw==*", "AACA Pw==", "AACAPw=", "=ACAPw==", "A=CAPw==", "AACAPw==\n" })
    {
        SCOPED_TRACE (bad);
        EXPECT_EQ (Lexameter::decodeFloats (juce::String (bad), dest), 0);
        EXPECT_EQ (dest[0], 7.0f);
    }

    // 1.0f little-endian is 00 00 80 3f.
    EXPECT_EQ (Lexameter::decodeFloats (juce::String ("AACAPw=="), dest), 1);
    EXPECT_EQ (dest[0], 1.0f);
    // Only as many values as were decoded are written; the next slot keeps its sentinel.
    EXPECT_EQ (dest[1], 7.0f);

    // Far beyond the capacity: the first 64 values are kept.
    std::vector<float> many (100000);

    for (size_t i = 0; i < many.size(); ++i)
        many[i] = (float) i;

    // 100000 floats are encoded, but decoding stops at the destination's 64 slots, and dest[63]
    // holding 63 shows the values arrive in order.
    EXPECT_EQ (Lexameter::decodeFloats (Lexameter::encodeFloats (many.data(), (int) many.size()), dest), 64);
    EXPECT_EQ (dest[63], 63.0f);
}

TEST (SavedState, ElementNamesIgnoreCaseButAttributeNamesDoNot)
{
    ProcessorHarness h;
    // Element names in any case, root and Map included, are found.
    restore (h.processor, wrap ("<LEXAMETER version=\"1\"><lastexport kind=\"2\" seconds=\"9.5\">"
                                "<MAP power=\"" + floatsOfLength (4) + "\" peak=\"" + floatsOfLength (4) + "\"/>"
                                "</lastexport></LEXAMETER>"));
    auto r = h.processor.getStoredLastExport();
    EXPECT_EQ (r.measurement.kind, Measurement::exported);
    EXPECT_EQ (r.measurement.seconds, 9.5f);
    ASSERT_NE (r.history, nullptr);
    EXPECT_EQ (r.history->numBins, 4);

    // Kind and SECONDS do not match, so kind falls back to none while the lowercase seconds gives
    // 3; without a Map the history is null.
    restore (h.processor, wrap ("<Lexameter><LastExport Kind=\"2\" SECONDS=\"9\" seconds=\"3\"/></Lexameter>"));
    r = h.processor.getStoredLastExport();
    EXPECT_EQ (r.measurement.kind, Measurement::none);
    EXPECT_EQ (r.measurement.seconds, 3.0f);
    EXPECT_EQ (r.history, nullptr);
}

TEST (SavedState, MissingAttributesTakeTheirDefaults)
{
    // An empty LastExport with an empty Map gives a default measurement and an empty history with
    // the default bin length.
    const auto r = PassResult::fromXml (*juce::parseXML ("<LastExport><Map/></LastExport>"));
    EXPECT_EQ (r.measurement.toFloats(), Measurement().toFloats());
    EXPECT_EQ (r.finishedAt, 0);
    ASSERT_NE (r.history, nullptr);
    EXPECT_EQ (r.history->binSeconds, 0.1);
    EXPECT_EQ (r.history->numBins, 0);
    EXPECT_EQ (r.history->eventsTotal, 0);
}

TEST (SavedState, ReadingIntegersAndFlagsAsTheyTravel)
{
    const auto r = PassResult::fromXml (*juce::parseXML (
        "<LastExport kind=\"7.9\" finished=\"0.5\" headSilent=\"0.51\" pass=\"-3.7\" channels=\"abc\" "
        "seconds=\" 12.25xyz\" finishedAt=\"  -42junk\"/>"));
    // Integers are truncated toward zero, 7.9 to 7 and -3.7 to -3, and a flag is true only above
    // 0.5, so 0.5 is false and 0.51 true.
    EXPECT_EQ (r.measurement.kind, 7);
    EXPECT_FALSE (r.measurement.finished);
    EXPECT_TRUE (r.measurement.headSilent);
    EXPECT_EQ (r.measurement.pass, -3);
    EXPECT_EQ (r.measurement.channels, 0);
    // Leading white space is skipped and trailing text ignored, for floats and for the 64-bit
    // finishedAt alike.
    EXPECT_EQ (r.measurement.seconds, 12.25f);
    EXPECT_EQ (r.finishedAt, -42);

    struct Case { const char* text; int64_t value; };
    // An optional sign and leading white space are accepted, a doubled sign gives 0, and overflow
    // saturates at the largest value or its negation.
    const Case cases[] { { "", 0 }, { "x1", 0 }, { "+17", 17 }, { "\t 5 6", 5 }, { "--3", 0 },
                         { "9223372036854775807", std::numeric_limits<int64_t>::max() },
                         { "99999999999999999999999", std::numeric_limits<int64_t>::max() },
                         { "-99999999999999999999999", -std::numeric_limits<int64_t>::max() } };

    for (const auto& c : cases)
        EXPECT_EQ (Lexameter::parseLeadingInteger (c.text), c.value) << c.text;
}

TEST (SavedState, NonFiniteOrImpossibleValuesCountAsMissing)
{
    // Every non-finite value, or one outside float range such as 1e300 and 1e39, is read as if the
    // attribute were missing.
    const auto r = PassResult::fromXml (*juce::parseXML (
        "<LastExport kind=\"2\" rms=\"nan\" peak=\"inf\" truePeak=\"-inf\" noise=\"1e300\" seconds=\"NaN\" "
        "head=\"1e39\" tail=\"-Infinity\" sampleRate=\"inf\" startSeconds=\"nan\" gapSilence=\"inf\" pass=\"1e300\">"
        "<Map binSeconds=\"nan\" power=\"" + floats ({ std::numeric_limits<float>::quiet_NaN(), 0.5f })
        + "\" peak=\"" + floats ({ std::numeric_limits<float>::infinity(), 0.25f })
        + "\" eventSeconds=\"" + floats ({ -std::numeric_limits<float>::infinity() })
        + "\" eventPeak=\"" + floats ({ 0.8f }) + "\"/></LastExport>"));

    const auto& m = r.measurement;
    EXPECT_EQ (m.kind, Measurement::exported);
    EXPECT_EQ (m.rms, -100.0f);
    EXPECT_EQ (m.peak, -100.0f);
    EXPECT_EQ (m.truePeak, -100.0f);
    EXPECT_EQ (m.noise, -100.0f);
    EXPECT_EQ (m.seconds, 0.0f);
    EXPECT_EQ (m.head, -1.0f);
    EXPECT_EQ (m.tail, -1.0f);
    EXPECT_EQ (m.sampleRate, 0.0f);
    EXPECT_EQ (m.startSeconds, -1.0f);
    EXPECT_EQ (m.gapSilence, 0.0f);
    EXPECT_EQ (m.pass, 0);

    ASSERT_NE (r.history, nullptr);
    EXPECT_EQ (r.history->binSeconds, 0.1);
    ASSERT_EQ (r.history->numBins, 2);
    // A non-finite array element becomes 0 yet still counts, so the arrays keep their lengths of 2
    // bins and 1 event.
    EXPECT_EQ (r.history->power[0], 0.0f);
    EXPECT_EQ (r.history->power[1], 0.5f);
    EXPECT_EQ (r.history->peak[0], 0.0f);
    ASSERT_EQ (r.history->numEvents, 1);
    EXPECT_EQ (r.history->eventSeconds[0], 0.0f);
    EXPECT_EQ (r.history->eventPeak[0], 0.8f);

    // A zero, negative, infinite or non-numeric bin length falls back to 0.1 s.
    for (const auto* bin : { "0", "-0.1", "-inf", "inf", "abc" })
    {
        const auto map = PassResult::fromXml (*juce::parseXML (juce::String ("<LastExport><Map binSeconds=\"") + bin + "\"/></LastExport>"));
        EXPECT_EQ (map.history->binSeconds, 0.1) << bin;
    }
}

TEST (SavedState, UnreadableDataChangesNothing)
{
    ProcessorHarness h;
    auto& p = h.processor;
    restore (p, stateOf (fullRecord()));
    const auto counter = p.changeCounter;

    // Fixed seed, so the noise block is the same on every run.
    juce::Random random (42);
    juce::MemoryBlock noise (3000);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // A wrong root tag, a root that only starts with the right tag, truncated XML, plain text and
    // empty text.
    const juce::String texts[] { "<Other version=\"1\"/>", "<LexameterX><LastExport/></LexameterX>",
                                 "<Lexameter version=\"1\"><LastExport kind=\"2\"", "not xml at all", "" };

    std::vector<juce::MemoryBlock> blocks { noise, juce::MemoryBlock() };

    for (const auto& text : texts)
    {
        juce::MemoryBlock block;
        // Built by hand in the layout that getXmlFromBinary reads: a four-byte tag, a 32-bit
        // length that includes the terminating null, then the text, so any bytes reach the XML
        // reader unchanged.
        block.append ("VC2!", 4);
        const auto length = (uint32_t) text.getNumBytesAsUTF8() + 1;
        block.append (&length, 4);
        block.append (text.toRawUTF8(), length);
        blocks.push_back (block);
    }

    // Valid binary state whose root is not Lexameter, although a LastExport is inside.
    blocks.push_back (wrap ("<Other><LastExport kind=\"2\"/></Other>"));

    // Text that is not UTF-8 made the framework's XML reader run past its end...
    for (const auto* bytes : { "<Lexameter version=\"\xd1\xdd/>\xff\xff\xff\xff\xff\xff\xff\xff",
                               "<Lexameter version=\"1\"/>\xc3", "<Lexameter \xf8\x88\x80\x80\x80/>",
                               "<Lexameter version=\"\xe0\x89\x9a\"/>", "<Lexameter a=\"\xed\xa0\x80\"/>",
                               "<Lexameter a=\"\xf4\x90\x80\x80\"/>", "<Lexameter a=\"\xc0\xaf\"/>",
                               // and looped for ever on a processing instruction followed by text.
                               "<Lexameter version=\"1\"><?x?>text</Lexameter>",
                               "<?xml version=\"1.0\"?><Lexameter><LastExport kind=\"2\"/><?pi?>nois\n</Lexameter>",
                               "<?xml version=\"1.0\"",
                               // ...ran past the end of an unterminated reference, and recursed without limit.
                               "<ttr>&#x", "<Lexameter a=\"&#x\"/>", "<Lexameter>&#xZ</Lexameter>", "<Lexameter>&amp</Lexameter>",
                               "<Lexameter a=\"&#0;\"/>", "<Lexameter a=\"&#xD800;\"/>", "<Lexameter a=\"&#x110000;\"/>",
                               "<Lexameter>&unknown;</Lexameter>", "<!DOCTYPE x [<!ENTITY a \"&a;\">]><Lexameter>&a;</Lexameter>",
                               "<Lexameter><![CDATA[x]]></Lexameter>", "<Lexameter/><Lexameter/>", "<Lexameter>",
                               "<Lexameter a=\"1\" b></Lexameter>", "<Lexameter a=1/>", "<Lexameter a=\"<\"/>" })
    {
        juce::MemoryBlock block;
        const auto length = (uint32_t) std::strlen (bytes) + 1;
        block.append ("VC2!", 4);
        block.append (&length, 4);
        block.append (bytes, length);
        blocks.push_back (block);
    }

    // Besides each block, a null pointer with size 0 and a negative size must also be ignored.
    for (const auto& block : blocks)
    {
        restore (p, block);
        p.setStateInformation (nullptr, 0);
        p.setStateInformation (block.getData(), -5);
    }

    // No restore counted as a change, and both the stored and the applied export keep fullRecord's
    // values.
    EXPECT_EQ (p.changeCounter, counter);
    EXPECT_EQ (p.getStoredLastExport().measurement.toFloats(), fullRecord().measurement.toFloats());
    EXPECT_EQ (p.lastExport.measurement.toFloats(), fullRecord().measurement.toFloats());
}

TEST (SavedState, RootWithoutLastExportClearsIt)
{
    ProcessorHarness h;
    auto& p = h.processor;
    restore (p, stateOf (fullRecord()));
    ASSERT_EQ (p.lastExport.measurement.pass, 17);
    const auto counter = p.changeCounter;

    // A root with another name case but no LastExport clears both the stored and the applied
    // export, and counts as one change.
    restore (p, wrap ("<lexameter version=\"1\"><Other/></lexameter>"));
    EXPECT_EQ (p.getStoredLastExport().measurement.kind, Measurement::none);
    EXPECT_EQ (p.lastExport.measurement.kind, Measurement::none);
    EXPECT_EQ (p.lastExport.history, nullptr);
    EXPECT_EQ (p.changeCounter, counter + 1);
}

TEST (SavedState, NestingBeyondThirtyTwoElementsIsUnreadable)
{
    for (const auto depth : { 31, 32, 33, 20000 })
    {
        SCOPED_TRACE (depth);
        ProcessorHarness h;
        juce::String text ("<Lexameter><LastExport kind=\"2\"/>");

        // With the root, depth minus one nested a elements make depth levels in all.
        for (int i = 1; i < depth; ++i)
            text << "<a>";

        for (int i = 1; i < depth; ++i)
            text << "</a>";

        text << "</Lexameter>";
        juce::MemoryBlock block;
        const auto length = (uint32_t) text.getNumBytesAsUTF8() + 1;
        block.append ("VC2!", 4);
        block.append (&length, 4);
        block.append (text.toRawUTF8(), length);
        restore (h.processor, block);
        // Up to 32 levels the export is read with kind 2, exported; deeper documents are rejected
        // whole and leave kind 0, none.
        EXPECT_EQ (h.processor.getStoredLastExport().measurement.kind, depth <= 32 ? 2 : 0);
    }
}

TEST (SavedState, CommentsAndCharacterReferencesAreRead)
{
    ProcessorHarness h;
    // The XML declaration, comments outside and inside the root, text between elements and the
    // predefined entities are all skipped or read, and the character reference &#53; gives the
    // digit 5 for seconds.
    restore (h.processor, wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n<Lexameter note='&#65;&#x42;&amp;&lt;&gt;&quot;&apos;'>"
                                "<!-- x --> text <LastExport kind=\"2\" seconds=\"&#53;\"/></Lexameter>\n<!-- end -->\n"));
    EXPECT_EQ (h.processor.getStoredLastExport().measurement.seconds, 5.0f);
}

TEST (SavedState, WellFormedUtf8TextIsRead)
{
    // Two-, three- and four-byte characters at their limits are all readable.
    ProcessorHarness h;
    restore (h.processor, wrap (juce::String::fromUTF8 ("<Lexameter note=\"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xef\xbf\xbd "
                                                        "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf\"><LastExport kind=\"2\" seconds=\"4\"/></Lexameter>")));
    // The seconds value is read only if the whole document, special characters included, was
    // accepted.
    EXPECT_EQ (h.processor.getStoredLastExport().measurement.seconds, 4.0f);
}
