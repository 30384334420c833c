#pragma once

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** The names of one drop, sorted into those that can be opened and those that cannot, each judged
    on the bytes it holds. A name cannot be opened when its bytes are not strict UTF-8, when it
    holds a control character (isControlCharacter), or when it holds U+FFFD and names nothing
    (a decoder put it in place of bytes it could not read). Any thread. */
class DroppedNames
{
public:
    explicit DroppedNames (const juce::StringArray& names);

    /** The names that can be opened, in the drop's order. */
    const juce::StringArray& getUsable() const noexcept       { return usable; }

    /** One line for standard error per name that cannot be opened, in the drop's order:
        Lexameter: cannot open "<bytes escaped>": <why> */
    const juce::StringArray& getRefusals() const noexcept     { return refusals; }

    /** True when the drop holds something to check: a usable name that is a folder or has an audio
        extension, or an unusable one that would have been one (so that it can be reported). */
    bool holdsSomethingToCheck() const;

    /** True when a usable name is a folder or has an audio extension. */
    bool holdsUsableToCheck() const;

    /** Why the name cannot be opened ("the name is not valid UTF-8", ...), or an empty string
        when it can. */
    static juce::String whyUnusable (const juce::String& name);

private:
    juce::StringArray usable, refusals;
    bool unusableLooksChecked = false;      // an unusable name ends in an audio extension or is a folder
};

} // namespace Lexameter
