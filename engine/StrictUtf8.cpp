/*
 * Provides byte-level UTF-8 validation and two ways to show text safely: raw bytes escaped as
 * ASCII, and decoded text with control characters replaced by U+FFFD.
 */
#include "StrictUtf8.h"

#include <cstdint>
#include <string>

namespace Lexameter
{

bool isStrictUtf8 (const char* data, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const uint8_t*> (data);
    const auto* end = p + size;

    while (p < end)
    {
        const auto lead = *p++;

        // NUL is rejected although it is valid UTF-8, because a juce::String would end there.
        if (lead == 0)
            return false;

        if (lead < 0x80)
            continue;

        int extra = 0;
        uint32_t lowest = 0, code = 0;

        // The lead byte fixes the number of continuation bytes, the smallest code point that
        // length may encode, and its payload bits. A stray continuation byte, or a lead of 0xf8 or
        // above, falls to the else.
        if ((lead & 0xe0) == 0xc0)      { extra = 1; lowest = 0x80;    code = lead & 0x1fu; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; lowest = 0x800;   code = lead & 0x0fu; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; code = lead & 0x07u; }
        else                            return false;

        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i)
        {
            const auto next = *p++;
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }

        // Example: C0 80 decodes to 0, which is below lowest 0x80, so the overlong NUL is
        // rejected; ED A0 80 decodes to 0xD800, a surrogate.
        if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }

    return true;
}

// Built in a std::string: a juce::String grows by a few bytes per append, which is quadratic
// in the length of a long argument (up to 128 KiB).
juce::String describeBytes (const char* data, size_t size)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve (size);

    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = (unsigned char) data[i];

        // Backslash and quote are escaped as well, so every backslash in the output begins an
        // escape and the text can sit inside quotes.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"')
        {
            text += (char) byte;
        }
        else
        {
            text += "\\x";
            text += hexDigits[byte >> 4];
            text += hexDigits[byte & 15];
        }
    }

    return juce::String (text);
}

bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

juce::String withControlsReplaced (const juce::String& text)
{
    juce::String shown;
    shown.preallocateBytes (text.getNumBytesAsUTF8());

    // Decoding one character at a time tests each multi-byte character as a whole code point, not
    // byte by byte.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        shown += isControlCharacter (c) ? (juce::juce_wchar) 0xfffd : c;
    }

    return shown;
}

} // namespace Lexameter
