#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Lexameter
{

/** True when the bytes are well-formed UTF-8 holding no NUL: no overlong forms, no surrogates,
    nothing above U+10FFFF, so that a juce::String made from them gives back the same bytes. */
bool isStrictUtf8 (const char* data, size_t size) noexcept;

/** The bytes as printable ASCII: other bytes, backslash and double quote written as \xNN. */
juce::String describeBytes (const char* data, size_t size);

} // namespace Lexameter
