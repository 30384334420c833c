#pragma once

#include "Measurement.h"

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** Decodes Base64 text holding little-endian 32-bit floats into the start of destination.
    Returns how many whole values were stored, at most capacity; 0, with destination untouched,
    when the text is not valid Base64. Bytes beyond the capacity are decoded but not kept. */
template <int capacity>
int decodeFloats (const juce::String& base64, float (&destination)[capacity]);

/** Base64 of the values as little-endian 32-bit floats; empty text for no values. */
juce::String encodeFloats (const float* values, int count);

/** Unwraps and parses a saved state in the framework's binary XML envelope, as
    juce::AudioProcessor::getXmlFromBinary does; nullptr when the data is not such an envelope,
    or its text is not well-formed UTF-8 or not plain well-formed XML (elements, attributes,
    text, comments and character references, nested at most 32 deep). Any thread. */
std::unique_ptr<juce::XmlElement> readStateDocument (const void* data, int sizeInBytes);

/** Reads a decimal integer the way the C library's atoll does (leading blanks, an optional
    sign, digits up to the first other character; 0 when there are none), limited to the
    range of the result instead of overflowing. */
int64_t parseLeadingInteger (const juce::String& text) noexcept;

} // namespace Lexameter
