/*
 * Screens saved-state text in two passes. The first walks UTF-8 lead bytes, checking how many
 * continuation bytes follow and the allowed range of the first. The second is a recursive-descent
 * scanner: it moves one cursor toward a fixed end through an optional declaration, comments,
 * exactly one root element and trailing comments. Element calls itself for each child, one level
 * deeper, and every helper advances the shared cursor.
 */
#include "PlainXmlCheck.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace Lexameter
{

bool isWellFormedUtf8 (const char* text, int numBytes) noexcept
{
    const auto* p = reinterpret_cast<const uint8_t*> (text);
    const auto* end = p + numBytes;

    // Scanning stops at the first zero byte, so bytes after it are never checked.
    while (p < end && *p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        uint8_t low = 0x80, high = 0xbf;    // allowed range of the first continuation byte

        // Narrowed ranges reject encodings that are too long, surrogates and values past the top.
        // After 0xe0 the next byte must be at least 0xa0, after 0xed at most 0x9f, and after 0xf4
        // at most 0x8f. Leads 0xc0, 0xc1, 0xf5 and above, and stray continuation bytes fall
        // through to false.
        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead == 0xe0)                  { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                  { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  extra = 2;
        else if (lead == 0xf0)                  { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  extra = 3;
        else if (lead == 0xf4)                  { extra = 3; high = 0x8f; }
        else                                    return false;

        // The length test comes first, so a sequence cut off at the end fails without reading past
        // it.
        if (end - p < extra || *p < low || *p > high)
            return false;

        for (int i = 0; i < extra; ++i, ++p)
            if ((*p & 0xc0) != 0x80)
                return false;
    }

    return true;
}

namespace
{

/** Accepts only well-formed XML of the plain kind a state holds: an optional declaration,
    comments, elements with quoted attributes, text, and the predefined or numeric character
    references, nested at most 32 deep. No doctype, CDATA, processing instruction or
    unterminated reference reaches the framework's reader, which misreads some of them. */
class PlainXmlCheck
{
public:
    PlainXmlCheck (const char* text, size_t numBytes) : p (text), end (text + numBytes) {}

    bool isPlainXml()
    {
        skipSpace();

        // The declaration's contents are skipped up to the first "?>" without being checked.
        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;

        if (! skipMisc() || ! element (0) || ! skipMisc())
            return false;

        // Anything left after the root and trailing comments, such as a second element or stray
        // text, fails.
        return p == end;
    }

private:
    static constexpr int maxDepth = 32;

    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        // Comparing the remaining length first keeps memcmp inside the buffer.
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool skipPast (const char* s)
    {
        // On failure the cursor is left at the end, so callers can only return false.
        for (; p < end; ++p)
            if (startsWith (s))
                return (p += std::strlen (s)), true;

        return false;
    }

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
    }

    // Fails only on a comment with no closing "-->".
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();

            if (! startsWith ("<!--"))
                return true;

            if (! skipPast ("-->"))
                return false;
        }
    }

    static bool isNameChar (char c)
    {
        // Bytes from 0x80 up are accepted, so names written in UTF-8 pass.
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'
                || (uint8_t) c >= 0x80;
    }

    bool name()
    {
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        return p != start;
    }

    bool reference()
    {
        ++p;    // the ampersand

        // Named references match case-sensitively and must include their semicolon.
        for (const auto* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (named))
                return (p += std::strlen (named)), true;

        if (! startsWith ("#"))
            return false;

        ++p;
        const auto hex = p < end && (*p == 'x' || *p == 'X');
        p += hex ? 1 : 0;
        uint32_t code = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const auto d = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) *p);

            // Allowing at most seven digits keeps code within 32 bits; "&#x1F600;" gives 0x1f600
            // and passes. In decimal, any hex letter fails because its value exceeds 9.
            if (d < 0 || (! hex && d > 9) || digits >= 7)
                return false;

            code = code * (hex ? 16u : 10u) + (uint32_t) d;
        }

        // Reaching the end means no semicolon followed; no digits, as in "&#;" or "&#x;", also
        // fails.
        if (p == end || digits == 0)
            return false;

        ++p;
        // Other control characters, surrogates such as "&#xD800;", 0xfffe and 0xffff are refused.
        return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
                || (code >= 0xe000 && code <= 0x10ffff && code != 0xfffe && code != 0xffff);
    }

    bool element (int depth)
    {
        // The root sits at depth 0, so at most 32 levels nest; a 33rd fails here instead of
        // recursing further.
        if (depth >= maxDepth || p == end || *p != '<')
            return false;

        ++p;

        if (! name())
            return false;

        for (;;)
        {
            skipSpace();

            // An empty-element tag ends the element with no content to scan.
            if (startsWith ("/>"))
                return (p += 2), true;

            if (startsWith (">"))
                break;

            if (! name())
                return false;

            skipSpace();

            if (! startsWith ("="))
                return false;

            ++p;
            skipSpace();

            if (p == end || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;

            while (p < end && *p != quote)
            {
                // An unescaped '<' inside a quoted attribute value fails. An ampersand must start
                // a valid reference.
                if (*p == '<')
                    return false;

                if (*p != '&')
                    ++p;
                else if (! reference())
                    return false;
            }

            if (p == end)
                return false;

            ++p;
        }

        ++p;    // the '>' of the start tag

        for (;;)
        {
            if (p == end)
                return false;

            // A closing tag ends this element, whatever its name, after optional spaces before
            // '>'.
            if (startsWith ("</"))
            {
                p += 2;

                if (! name())
                    return false;

                skipSpace();

                if (! startsWith (">"))
                    return false;

                ++p;
                return true;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (*p == '<')
            {
                if (! element (depth + 1))
                    return false;
            }
            else if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                // Text bytes, including '>', pass one at a time.
                ++p;
            }
        }
    }

    const char* p;
    const char* const end;
};

} // namespace

bool isPlainXml (const char* text, size_t numBytes)
{
    return PlainXmlCheck (text, numBytes).isPlainXml();
}

} // namespace Lexameter
