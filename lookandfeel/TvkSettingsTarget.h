#pragma once

#include <juce_core/juce_core.h>

namespace tvk::settings
{

/** The file that a settings file's place stands for: the place itself, or, when the place is a
    symbolic link (often into a folder of dotfiles), the file at the end of its links. Reading and
    writing that file keeps the links as they are: a file written at the place itself would
    replace the link. Message thread. */
class Target
{
public:
    /** Follows the links at this place, if any, and checks that what they lead to can be written. */
    explicit Target (const juce::File& place);

    /** The file to read and write, through every link; empty when the links go round in a loop
        or form a chain longer than maxLinks. */
    const juce::File& getFile() const noexcept { return file; }

    /** True when the file can be replaced: it and its folder are writable, or it is missing and
        so is its folder, which a place that is no link makes at the first write. */
    bool isWritable() const noexcept { return problem.isEmpty(); }

    /** Why the file cannot be written, worded to follow "not writing <place>" ("" when it can). */
    const juce::String& getProblem() const noexcept { return problem; }

    /** "it is " + what, or, through links, "it leads to <file>, which is " + what. */
    juce::String describeAs (const juce::String& what) const;

    /** The most links followed, as many as the system follows in one path. */
    static constexpr int maxLinks = 40;

private:
    void checkWritable (bool folderExists);

    juce::File file;
    bool throughLinks = false;
    juce::String problem;
};

} // namespace tvk::settings
