#pragma once

#include <cstddef>

namespace Lexameter
{

/** True for strict UTF-8 up to the first zero byte: no overlong forms, surrogates or values
    beyond U+10FFFF, and no sequence cut off at the end. */
bool isWellFormedUtf8 (const char* text, int numBytes) noexcept;

/** True for well-formed XML of the plain kind a saved state holds: an optional declaration,
    comments, elements with quoted attributes, text, and the predefined or numeric character
    references, nested at most 32 deep. The framework's XML reader misreads doctypes, CDATA,
    processing instructions and unterminated references, so nothing else may reach it. */
bool isPlainXml (const char* text, size_t numBytes);

} // namespace Lexameter
