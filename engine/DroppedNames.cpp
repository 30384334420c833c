#include "DroppedNames.h"

#include "AudioFileSearch.h"
#include "StrictUtf8.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace Lexameter
{

namespace
{
    // The name's bytes as they are held. juce::String keeps bytes that are not UTF-8 as it got
    // them, but its character walks read them inconsistently (going forwards a lead byte skips the
    // bytes it announces whether or not they continue it; going backwards it does not), so only
    // the raw bytes are looked at until they are known to be UTF-8.
    std::string bytesOf (const juce::String& name)
    {
        const auto* raw = name.toRawUTF8();
        return std::string (raw, std::strlen (raw));
    }

    bool exists (const std::string& path)
    {
        struct stat info {};
        return ::lstat (path.c_str(), &info) == 0;
    }

    bool isFolder (const std::string& path)
    {
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }
}

DroppedNames::DroppedNames (const juce::StringArray& names)
{
    for (const auto& name : names)
    {
        const auto why = whyUnusable (name);

        if (why.isEmpty())
        {
            usable.add (name);
            continue;
        }

        const auto bytes = bytesOf (name);
        refusals.add ("Lexameter: cannot open \"" + describeBytes (bytes.data(), bytes.size()) + "\": " + why);
        unusableLooksChecked = unusableLooksChecked || hasAudioExtension (bytes.data(), bytes.size()) || isFolder (bytes);
    }
}

bool DroppedNames::holdsSomethingToCheck() const
{
    return unusableLooksChecked || holdsUsableToCheck();
}

bool DroppedNames::holdsUsableToCheck() const
{
    for (const auto& name : usable)
    {
        const juce::File f (name);

        // The name first: a drag of thousands of names is judged while the pointer moves.
        if (hasAudioExtension (f) || f.isDirectory())
            return true;
    }

    return false;
}

juce::String DroppedNames::whyUnusable (const juce::String& name)
{
    const auto bytes = bytesOf (name);

    if (! isStrictUtf8 (bytes.data(), bytes.size()))
        return "the name is not valid UTF-8";

    bool replaced = false;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isControlCharacter (c))
            return "the name holds a control character";

        replaced = replaced || c == 0xfffd;
    }

    if (replaced && ! exists (bytes))
        return "the name is not valid UTF-8";

    return {};
}

} // namespace Lexameter
