#include "TvkSettingsTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvk::settings
{

namespace
{
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    std::string nameOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    /** What the link at this path holds; empty when it cannot be read. */
    std::string readLink (const std::string& path, size_t lengthHint)
    {
        std::vector<char> buffer (std::max (lengthHint, (size_t) 255) + 2);
        const auto length = ::readlink (path.c_str(), buffer.data(), buffer.size());
        // A link that grew since lstat fills the buffer: read it as unreadable.
        return length > 0 && (size_t) length < buffer.size() ? std::string (buffer.data(), (size_t) length) : std::string();
    }

    juce::File fromPath (const std::string& path)
    {
        return juce::File (juce::String::fromUTF8 (path.c_str()));
    }
}

Target::Target (const juce::File& place)
{
    auto path = place.getFullPathName().toStdString();

    for (int links = 0;; ++links)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            break;

        if (links == maxLinks)
        {
            problem = "its symbolic links go round in a loop or form a chain of more than " + juce::String (maxLinks);
            return;
        }

        const auto target = readLink (path, (size_t) info.st_size);
        if (target.empty())
        {
            file = fromPath (path);
            problem = "the symbolic link \"" + file.getFullPathName() + "\" cannot be read";
            return;
        }

        // Relative to the link's own folder, as the system reads it.
        path = target.front() == '/' ? target : folderOf (path) + "/" + target;
        throughLinks = true;
    }

    if (! throughLinks)
    {
        file = place;
        checkWritable (place.getParentDirectory().isDirectory());
        return;
    }

    // Named by its folder's real name: a juce::File would drop each ".." with the name before it,
    // where the system goes up from wherever a linked folder leads. A missing folder at the end of
    // links belongs to someone else's arrangement and is not made here.
    const std::unique_ptr<char, decltype (&std::free)> folder (::realpath (folderOf (path).c_str(), nullptr), &std::free);
    const auto folderError = errno;
    file = folder == nullptr ? fromPath (path)
                             : fromPath (folder.get()).getChildFile (juce::String::fromUTF8 (nameOf (path).c_str()));

    if (folder == nullptr)
        problem = "it leads to \"" + file.getFullPathName() + "\", in a folder that "
                  + (folderError == ENOENT || folderError == ENOTDIR ? "does not exist" : "cannot be reached");
    else
        checkWritable (true);
}

void Target::checkWritable (bool folderExists)
{
    // A first run's settings folder is made at the first write.
    if (! folderExists)
        return;

    // The file is replaced by one written beside it, so the folder must be writable too.
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) == 0 && ::access (path.toRawUTF8(), W_OK) != 0)
        problem = describeAs ("read-only");
    else if (::access (file.getParentDirectory().getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        problem = throughLinks ? "it leads to \"" + path + "\", in a read-only folder"
                               : juce::String ("its folder is read-only");
}

juce::String Target::describeAs (const juce::String& what) const
{
    return throughLinks ? "it leads to \"" + file.getFullPathName() + "\", which is " + what
                        : "it is " + what;
}

} // namespace tvk::settings
