/*
 * Runs a shell command through popen and gathers its entire standard output in 4 KB reads; the
 * result is empty when popen fails.
 */
#include "RunCommand.h"

#include <cstdio>

namespace Lexameter::test
{

std::string runCommand (const std::string& command)
{
    std::string output;
    if (auto* pipe = ::popen (command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0)
            output.append (buffer, n);
        ::pclose (pipe);
    }
    return output;
}

} // namespace Lexameter::test
