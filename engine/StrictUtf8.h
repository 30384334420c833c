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

/** True for a control character: U+0000 to U+001F, DEL, and U+0080 to U+009F, among which U+0085
    breaks a line and U+009B starts a terminal's command. None may reach a name the user reads.
    Any thread. */
bool isControlCharacter (juce::juce_wchar c) noexcept;

/** The text with each control character (isControlCharacter) shown as U+FFFD. Any thread. */
juce::String withControlsReplaced (const juce::String& text);

} // namespace Lexameter
