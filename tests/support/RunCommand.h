#pragma once

#include <string>

namespace Lexameter::test
{

/** What a shell command writes to its standard output, or an empty string when it fails. */
std::string runCommand (const std::string& command);

} // namespace Lexameter::test
