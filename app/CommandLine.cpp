/*
 * Turns the process's arguments into text and paths. readArguments sets aside arguments that are
 * not strict UTF-8. resolvePath builds an absolute path name by name and consults the filesystem
 * only at ".", ".." and a trailing slash. resolveArguments applies that against a working folder,
 * such as the one getWorkingFolder returns, and splits existing paths from missing arguments.
 * Inside resolvePath and its helpers an empty std::string stands for the root.
 */
#include "CommandLine.h"
#include "StrictUtf8.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Lexameter
{

juce::StringArray readArguments (int argc, const char* const* argv, juce::StringArray& notUtf8)
{
    juce::StringArray arguments;

    // Index 0 is the program's name. A null entry ends the list, so nothing past it is read.
    for (int i = 1; i < argc && argv != nullptr; ++i)
    {
        if (argv[i] == nullptr)
            break;

        const auto size = std::strlen (argv[i]);

        // Each rejected argument goes only to notUtf8, so the result can be shorter than argc - 1.
        if (isStrictUtf8 (argv[i], size))
            arguments.add (juce::String::fromUTF8 (argv[i], (int) size));
        else
            notUtf8.add (describeBytes (argv[i], size));
    }

    return arguments;
}

juce::StringArray getPathsFromArguments (const juce::StringArray& arguments)
{
    juce::StringArray paths;

    // Only a leading slash makes a path absolute: juce::File would read "~" as the home folder,
    // which is not the file the argument names.
    for (const auto& argument : arguments)
        if (argument.startsWithChar ('/') && juce::File (argument).exists())
            paths.add (argument);

    return paths;
}

namespace
{
    bool isFolder (const std::string& path)
    {
        struct stat info {};
        // stat follows links, so a link that leads to a folder counts as a folder here.
        return ::stat (path.empty() ? "/" : path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    /** The folder's path with every link resolved, or empty when it is no folder. */
    std::string realFolderOf (const std::string& path)
    {
        std::string result;

        // With a null buffer, realpath allocates its result, which must be released with free.
        if (auto* resolved = ::realpath (path.empty() ? "/" : path.c_str(), nullptr))
        {
            result = resolved;
            std::free (resolved);
        }

        // A path whose links lead to a file yields empty, which makes ".." after it fail.
        return isFolder (result) ? result : std::string();
    }

    juce::String fromBytes (const std::string& bytes)
    {
        return isStrictUtf8 (bytes.data(), bytes.size()) ? juce::String::fromUTF8 (bytes.data(), (int) bytes.size())
                                                         : juce::String();
    }
}

juce::String getWorkingFolder()
{
    std::string folder;

    // glibc returns $PWD here when it names the same folder, which gives the shell's name; the
    // string is malloc'd.
    if (auto* name = ::get_current_dir_name())
    {
        folder = name;
        std::free (name);
    }

    return folder.empty() || folder[0] != '/' ? juce::String() : fromBytes (folder);
}

juce::String resolvePath (const juce::String& argument, const juce::String& workingFolder)
{
    const bool isAbsolute = argument.startsWithChar ('/');

    if (argument.isEmpty() || (! isAbsolute && ! workingFolder.startsWithChar ('/')))
        return {};

    const auto whole = isAbsolute ? argument.toStdString() : workingFolder.toStdString() + '/' + argument.toStdString();
    std::string path;   // empty for the root

    // The bound includes whole.size(), so a trailing slash yields a final empty name. For example,
    // folder "/h" and argument "a//../b/" become "/h/a//../b/". The leading and doubled empty
    // names are skipped, ".." turns the real "/h/a" into "/h", and the final empty name requires
    // "/h/b" to be a folder.
    for (size_t start = 0; start <= whole.size();)
    {
        // When no slash is left, find returns npos and the clamp makes the name run to the end.
        const auto slash = std::min (whole.find ('/', start), whole.size());
        const auto name = whole.substr (start, slash - start);
        const bool isLast = slash == whole.size();
        start = slash + 1;

        // Only an empty last name, from a trailing slash, is kept to check for a folder.
        if (name.empty() && ! isLast)
            continue;

        if (name.empty() || name == ".")
        {
            if (! isFolder (path))
                return {};
        }
        else if (name == "..")
        {
            // The system goes up from where the links before it lead, not by taking a name off.
            const auto real = realFolderOf (path);
            if (real.empty())
                return {};

            // For a real path of "/a" or "/", rfind gives 0 and the path becomes empty, the root,
            // so ".." at the root stays there.
            path = real.substr (0, real.rfind ('/'));
        }
        else
        {
            path += '/';
            path += name;
        }
    }

    // Link targets from realpath may not be UTF-8, so the joined path is checked again and is
    // empty if it fails.
    return path.empty() ? juce::String ("/") : fromBytes (path);
}

juce::StringArray resolveArguments (const juce::StringArray& arguments, const juce::String& workingFolder,
                                    juce::StringArray& missing)
{
    juce::StringArray paths;
    paths.ensureStorageAllocated (arguments.size());

    for (const auto& argument : arguments)
    {
        const auto path = resolvePath (argument, workingFolder);

        // An argument that resolves to nothing or to nothing existing goes to missing exactly as
        // typed.
        if (path.isNotEmpty() && juce::File (path).exists())
            paths.add (path);
        else
            missing.add (argument);
    }

    return paths;
}

juce::String describeName (const juce::String& name)
{
    std::string text;

    // The size is the byte length of one character, so describeBytes escapes all of that
    // character's UTF-8 bytes and nothing more.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto* start = p.getAddress();
        const auto c = p.getAndAdvance();
        const auto size = (size_t) (p.getAddress() - start);

        if (isControlCharacter (c) || c == '\\' || c == '"')
            text += describeBytes (start, size).toStdString();
        else
            text.append (start, size);
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

} // namespace Lexameter
