/*
 * Stores the last export as XML. Each measurement field is an attribute, and the history arrays
 * are Base64 floats in a Map child. readStateDocument lets text reach the framework's parser only
 * after the envelope, UTF-8 and plain-XML checks pass. fromXml replaces every missing, non-finite
 * or oversized value with a default, and clamps counts to what was actually decoded.
 */
#include "SavedState.h"
#include "PlainXmlCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lexameter
{

namespace
{
    // Index i names the value at position i of toFloats. Renaming or reordering entries makes
    // older states read those fields as defaults.
    const char* const measurementAttributes[Measurement::numFields] {
        "kind", "finished", "pass", "seconds", "rms", "peak", "truePeak", "noise", "head", "tail",
        "headSilent", "tailSilent", "gapSilence", "noiseGated", "channels", "sameChannels",
        "sampleRate", "startSeconds"
    };

    const juce::String mapTag ("Map");

    /** Keeps the first bytes written and counts the rest, so that hostile text of any length
        costs no more memory than the values that are kept. */
    class BoundedOutput  : public juce::OutputStream
    {
    public:
        BoundedOutput (void* destination, size_t capacityBytes)
            : data (static_cast<char*> (destination)), capacity (capacityBytes) {}

        bool write (const void* source, size_t numBytes) override
        {
            // Once capacity is reached, later bytes are only counted, so an oversized Base64
            // string costs no extra memory.
            if (kept < capacity)
            {
                const auto n = std::min (numBytes, capacity - kept);
                std::memcpy (data + kept, source, n);
                kept += n;
            }

            total += numBytes;
            // Returning true even when nothing is kept lets the decoder finish instead of stopping
            // early.
            return true;
        }

        void flush() override {}
        bool setPosition (juce::int64) override    { return false; }
        juce::int64 getPosition() override          { return (juce::int64) total; }

        size_t getBytesKept() const noexcept        { return kept; }

    private:
        char* data;
        size_t capacity, kept = 0, total = 0;
    };

    /** A value read from outside that will be drawn and compared: non-finite, or beyond what a
        float holds, counts as missing. */
    float toFiniteFloat (double value, float fallback) noexcept
    {
        // For example, 1e39 exceeds the float maximum and yields the fallback rather than
        // infinity.
        return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max()
                 ? (float) value : fallback;
    }

    void replaceNonFinite (float* values, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (values[i]))
                values[i] = 0.0f;
    }

    // The tag is matched ignoring case, and the first matching child wins.
    const juce::XmlElement* findChild (const juce::XmlElement& parent, const juce::String& tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }
}

//==============================================================================
template <int capacity>
int decodeFloats (const juce::String& base64, float (&destination)[capacity])
{
    static_assert (sizeof (float) == 4, "values are stored as 32-bit floats");

    uint8_t bytes[capacity * 4];
    BoundedOutput out (bytes, sizeof (bytes));

    if (! juce::Base64::convertFromBase64 (out, base64))
        return 0;

    // Trailing bytes that do not make a whole float are dropped. Ten decoded bytes give 2 values.
    const auto count = (int) (out.getBytesKept() / 4);

    for (int i = 0; i < count; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (bytes + 4 * i);
        std::memcpy (&destination[i], &bits, 4);
    }

    return count;
}

template int decodeFloats<History::maxBins> (const juce::String&, float (&)[History::maxBins]);
template int decodeFloats<History::maxEvents> (const juce::String&, float (&)[History::maxEvents]);

juce::String encodeFloats (const float* values, int count)
{
    juce::MemoryOutputStream bytes ((size_t) std::max (0, count) * 4);

    for (int i = 0; i < count; ++i)
        bytes.writeFloat (values[i]);      // little-endian on every platform

    return juce::Base64::toBase64 (bytes.getData(), bytes.getDataSize());
}

std::unique_ptr<juce::XmlElement> readStateDocument (const void* data, int sizeInBytes)
{
    // The framework's envelope: magic number, text length, text (as copyXmlToBinary writes it).
    constexpr int headerBytes = 8;
    constexpr uint32_t magicXmlNumber = 0x21324356;

    // Data no longer than the 8-byte header, or with another leading number, is not an envelope.
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto* bytes = static_cast<const char*> (data) + headerBytes;
    // The shorter of the stated and the available length wins. With 20 bytes and a stated 100, 12
    // are read. A stated length that turns negative as an int makes numBytes non-positive and is
    // refused below.
    const auto numBytes = std::min (sizeInBytes - headerBytes, textLength);

    // The framework's strings run past their end on text that is not well-formed UTF-8 (overlong
    // forms included), and its XML reader runs past the end of an unterminated reference, loops
    // for ever on a processing instruction followed by text and recurses without limit. A state
    // holds none of that, so such data counts as unreadable.
    if (numBytes <= 0 || ! isWellFormedUtf8 (bytes, numBytes))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, numBytes);

    // The check runs on the converted string's own bytes, which are what parseXML reads.
    if (! isPlainXml (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return {};

    return juce::parseXML (text);
}

int64_t parseLeadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (int64_t) (*p - '0');
        // Once a digit would overflow, the value sticks at the maximum, so "99999999999999999999"
        // gives the largest int64_t. Negating it stays in range.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }

    return negative ? -value : value;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PassResult::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("LastExport");
    const auto values = measurement.toFloats();

    for (int i = 0; i < Measurement::numFields; ++i)
        element->setAttribute (measurementAttributes[i], (double) values[(size_t) i]);

    element->setAttribute ("finishedAt", juce::String (finishedAt));

    if (history != nullptr)
    {
        // Counts are clamped so encoding never reads past the fixed arrays.
        const auto bins = std::clamp (history->numBins, 0, History::maxBins);
        const auto events = std::clamp (history->numEvents, 0, History::maxEvents);

        auto* map = element->createNewChildElement (mapTag);
        map->setAttribute ("binSeconds", history->binSeconds);
        map->setAttribute ("eventsTotal", history->eventsTotal);
        map->setAttribute ("power", encodeFloats (history->power, bins));
        map->setAttribute ("peak", encodeFloats (history->peak, bins));
        map->setAttribute ("eventSeconds", encodeFloats (history->eventSeconds, events));
        map->setAttribute ("eventPeak", encodeFloats (history->eventPeak, events));
    }

    return element;
}

PassResult PassResult::fromXml (const juce::XmlElement& lastExport)
{
    // A default Measurement supplies the fallback for each field that is missing or unusable.
    const auto defaults = Measurement().toFloats();
    float values[Measurement::numFields];

    for (int i = 0; i < Measurement::numFields; ++i)
    {
        const auto fallback = defaults[(size_t) i];
        values[i] = toFiniteFloat (lastExport.getDoubleAttribute (measurementAttributes[i], fallback), fallback);
    }

    PassResult result;
    result.measurement = Measurement::fromFloats (values);
    result.finishedAt = parseLeadingInteger (lastExport.getStringAttribute ("finishedAt"));

    if (auto* map = findChild (lastExport, mapTag))
    {
        auto h = std::make_shared<History>();

        const auto binSeconds = map->getDoubleAttribute ("binSeconds", 0.1);
        // A missing, non-finite, zero or negative bin width becomes 0.1.
        h->binSeconds = std::isfinite (binSeconds) && binSeconds > 0.0 ? binSeconds : 0.1;

        const auto peaks = decodeFloats (map->getStringAttribute ("peak"), h->peak);
        const auto powers = decodeFloats (map->getStringAttribute ("power"), h->power);
        // Only as many bins as both arrays supplied are used, so each power pairs with its peak.
        // For example, 50 peaks and 48 powers give 48 bins.
        h->numBins = std::min (peaks, powers);

        const auto eventPeaks = decodeFloats (map->getStringAttribute ("eventPeak"), h->eventPeak);
        const auto eventTimes = decodeFloats (map->getStringAttribute ("eventSeconds"), h->eventSeconds);
        h->numEvents = std::min (eventPeaks, eventTimes);

        // Decoded bits can be NaN or infinity, which would be drawn; they become 0.
        replaceNonFinite (h->power, h->numBins);
        replaceNonFinite (h->peak, h->numBins);
        replaceNonFinite (h->eventSeconds, h->numEvents);
        replaceNonFinite (h->eventPeak, h->numEvents);

        const auto total = parseLeadingInteger (map->getStringAttribute ("eventsTotal"));
        // The total is kept no smaller than the events held and no larger than an int. For
        // example, "-5" with 3 events gives 3.
        h->eventsTotal = (int) std::clamp<int64_t> (total, h->numEvents, std::numeric_limits<int>::max());

        result.history = std::move (h);
    }

    return result;
}

} // namespace Lexameter
