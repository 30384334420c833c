/*
 * Expands dropped paths into one naturally sorted list of audio file paths. findAudioFiles hands
 * each dropped folder to a single FolderWalk and takes any other dropped path whose name ends in
 * an audio extension. The walk reads folders breadth first, queueing their sub-folders and adding
 * matching files that do not begin with a dot straight into the caller's array. Its set of
 * resolved real paths is shared by every search in one call, so link loops end and a folder
 * reached from two dropped paths is entered once. Extension tests compare raw path bytes against a
 * list split once from audioExtensions.
 */
#include "AudioFileSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace Lexameter
{

namespace
{
    /** The folder's path with every link resolved, or empty when it cannot be resolved. */
    std::string realPathOf (const std::string& path)
    {
        std::string result;
        // realpath allocates the result with malloc when given null, so it is freed here after
        // copying; a failure leaves the result empty.
        if (auto* resolved = ::realpath (path.c_str(), nullptr))
        {
            result = resolved;
            std::free (resolved);
        }
        return result;
    }

    bool isFolder (const std::string& path)
    {
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    std::string childPath (const std::string& folder, const char* name)
    {
        // Avoids a doubled slash when the folder already ends in one, so "/" and "a" give "/a".
        return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
    }

    /** The audio extensions with their dots, split once: a drag's names are all tested. */
    const std::vector<std::string>& getDottedAudioExtensions()
    {
        static const auto extensions = []
        {
            std::vector<std::string> dotted;
            const std::string list (audioExtensions);

            // Each pass takes the text up to the next ';' or the end. With "wav;mp3;aif;aiff;flac"
            // the last find gives npos, min turns it into the size, ".flac" is stored and start
            // passes the size, which ends the loop.
            for (size_t start = 0; start <= list.size();)
            {
                const auto end = std::min (list.find (';', start), list.size());
                dotted.push_back ("." + list.substr (start, end - start));
                start = end + 1;
            }

            return dotted;
        }();

        return extensions;
    }

    bool equalsIgnoringAsciiCase (const char* a, const char* b, size_t size)
    {
        // Only ASCII letters are lowered, so the bytes of multi-byte UTF-8 sequences, all 0x80 or
        // above, compare exactly.
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

        for (size_t i = 0; i < size; ++i)
            if (lower (a[i]) != lower (b[i]))
                return false;

        return true;
    }

    juce::String toString (const std::string& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    /** Walks folders breadth first, entering each real folder once however many links lead to it;
        files are taken on their names and never opened, so that FIFOs and devices cannot block. */
    class FolderWalk
    {
    public:
        explicit FolderWalk (juce::StringArray& filesFound) : files (filesFound) {}

        void search (const std::string& top)
        {
            // The top folder is recorded first, so a link inside it that leads back to it is not
            // entered again.
            if (! enterOnce (top))
                return;

            std::deque<std::string> queue { top };

            while (! queue.empty())
            {
                const auto folder = std::move (queue.front());
                queue.pop_front();

                // Within a folder, real sub-folders come before links, so that a folder reached both
                // ways is listed under its own path.
                std::vector<std::string> folders, linkedFolders;
                readFolder (folder, folders, linkedFolders);

                for (auto* list : { &folders, &linkedFolders })
                    for (auto& sub : *list)
                        if (enterOnce (sub))
                            queue.push_back (std::move (sub));
            }
        }

    private:
        bool enterOnce (const std::string& folder)
        {
            const auto real = realPathOf (folder);
            // Unresolvable folders are never entered; insert's second is false when the real path
            // was already visited.
            return ! real.empty() && visited.insert (real).second;
        }

        void readFolder (const std::string& folder, std::vector<std::string>& folders,
                         std::vector<std::string>& linkedFolders)
        {
            auto* dir = ::opendir (folder.c_str());
            if (dir == nullptr)
                return;

            while (auto* entry = ::readdir (dir))
            {
                const auto* name = entry->d_name;
                if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
                    continue;

                const auto path = childPath (folder, name);
                struct stat own {};
                // lstat examines the entry itself rather than its target, so links can be told
                // apart; entries that vanish or cannot be examined are skipped.
                if (::lstat (path.c_str(), &own) != 0)
                    continue;

                // A link that leads nowhere is taken on its name like any file.
                const bool isLink = S_ISLNK (own.st_mode);
                struct stat target = own;
                const bool leadsToFolder = isLink ? ::stat (path.c_str(), &target) == 0 && S_ISDIR (target.st_mode)
                                                  : S_ISDIR (own.st_mode);

                if (leadsToFolder)
                    (isLink ? linkedFolders : folders).push_back (path);
                else if (name[0] != '.' && hasAudioExtension (path.data(), path.size()))
                    files.add (toString (path));
            }

            ::closedir (dir);

            const auto natural = [] (const std::string& a, const std::string& b)
            {
                return toString (a).compareNatural (toString (b), false) < 0;
            };
            // Only the folder lists are sorted here, which sets the queue order; files are sorted
            // once in findAudioFiles.
            std::sort (folders.begin(), folders.end(), natural);
            std::sort (linkedFolders.begin(), linkedFolders.end(), natural);
        }

        juce::StringArray& files;
        std::unordered_set<std::string> visited;    // real paths of the folders entered
    };
}

bool hasAudioExtension (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    return hasAudioExtension (path, std::strlen (path));
}

bool hasAudioExtension (const char* path, size_t size)
{
    // The path must end in the dotted extension, so "take.AIFF" matches ".aiff", while its last
    // four bytes "aiff" do not match ".aif".
    for (const auto& extension : getDottedAudioExtensions())
        if (size >= extension.size() && equalsIgnoringAsciiCase (path + size - extension.size(), extension.data(), extension.size()))
            return true;

    return false;
}

juce::StringArray findAudioFiles (const juce::StringArray& paths)
{
    juce::StringArray files;
    FolderWalk walk (files);

    for (const auto& path : paths)
    {
        const juce::File f (path);
        const auto bytes = f.getFullPathName().toStdString();

        // stat follows links, so a dropped link to a folder is walked like the folder.
        if (isFolder (bytes))
            walk.search (bytes);
        else if (hasAudioExtension (f))
            files.add (f.getFullPathName());
    }

    // The final sort covers the files from every dropped path together, in natural order ignoring
    // case.
    std::sort (files.begin(), files.end(), [] (const juce::String& a, const juce::String& b)
    {
        return a.compareNatural (b, false) < 0;
    });
    return files;
}

} // namespace Lexameter
