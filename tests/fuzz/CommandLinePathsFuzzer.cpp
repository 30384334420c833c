// Feeds arbitrary argument vectors (the input split at NUL bytes) to the program's reading of
// its command line and its path rules. Whatever comes in, every argument is either kept with
// its bytes unchanged or named on a line of plain printable text; the paths kept are arguments,
// in order; the kept arguments travel through the hand-over's message unchanged; and each
// resolves to an absolute path without "." or ".." that juce::File keeps as it is.
//
// The fuzz build links the engine's libraries only, so these sources are compiled in here.
#include "../../app/CommandLine.cpp"
#include "../../app/HandOverMessage.cpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces { "program" };
    std::string current;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            pieces.push_back (current);
            current.clear();
        }
        else
        {
            current += (char) data[i];
        }
    }
    pieces.push_back (current);

    std::vector<const char*> argv;
    for (const auto& p : pieces)
        argv.push_back (p.c_str());

    juce::StringArray notUtf8;
    const auto arguments = Lexameter::readArguments ((int) argv.size(), argv.data(), notUtf8);
    check (arguments.size() + notUtf8.size() == (int) pieces.size() - 1);

    // Kept arguments give back their bytes, in order; the others are plain printable ASCII.
    int kept = 0;
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        if (kept < arguments.size() && pieces[i] == arguments[kept].toStdString())
            ++kept;
    }
    check (kept == arguments.size());

    for (const auto& line : notUtf8)
        for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
            check (*p >= 0x20 && *p < 0x7f);

    const auto paths = Lexameter::getPathsFromArguments (arguments);
    int at = 0;
    for (const auto& path : paths)
    {
        check (path.startsWithChar ('/'));
        while (at < arguments.size() && arguments[at] != path)
            ++at;
        check (at < arguments.size());
        ++at;
    }

    for (const auto& argument : arguments)
    {
        const auto resolved = Lexameter::resolvePath (argument, "/");
        if (resolved.isEmpty())
            continue;

        check (resolved.startsWithChar ('/') && ! resolved.contains ("//"));
        check (resolved == "/" || ! resolved.endsWithChar ('/'));
        check (! resolved.contains ("/./") && ! resolved.contains ("/../"));
        check (! resolved.endsWith ("/.") && ! resolved.endsWith ("/.."));
        check (juce::File (resolved).getFullPathName() == resolved);
        check (Lexameter::resolvePath (resolved, {}) == resolved);
    }

    const auto message = Lexameter::HandOverMessage::encode (arguments);
    if (! message.isEmpty())
    {
        Lexameter::HandOverMessage::Reader reader;
        check (reader.append (message.getData(), message.getSize()) == Lexameter::HandOverMessage::Reader::State::complete);
        check (reader.getArguments() == arguments);
    }

    return 0;
}
