#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Lexameter
{

/** Puts a text of any size on the system clipboard. On X11 it owns the CLIPBOARD selection
    through an X connection of its own, read on the message thread when it has something to
    read, and answers other programs' requests itself, in increments when the text is large
    (JUCE's clipboard refuses a text of a megabyte or more). On other systems it hands the text
    to JUCE's clipboard. Message thread only. */
class ClipboardOwner  : private juce::Timer
{
public:
    /** An owner on the named X display; an empty name means the one in DISPLAY. It connects
        on its first copy, and again on a later one if that failed. */
    explicit ClipboardOwner (const juce::String& displayName = {});
    ~ClipboardOwner() override;

    /** Puts the text on the clipboard. Returns false when it could not (no X server, or the
        selection was not given to it); whoever had the clipboard then keeps it. */
    bool copy (const juce::String& text);

    /** True while the clipboard holds this owner's text: from a copy until another program
        takes the clipboard. */
    bool ownsClipboard() const;

    /** Increments still being sent to readers of a large text. */
    int getNumTransfers() const;

    /** How long a reader of a large text may leave an increment unread before it is given up. */
    int transferTimeoutMilliseconds = 30000;

    /** The process-wide owner, made on first use and kept until JUCE shuts down, so that the
        clipboard outlives the panel that copied. */
    static ClipboardOwner& getShared();

private:
    struct Connection;

    bool connect();
    void readEvents();
    void timerCallback() override;

    juce::String displayName;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (ClipboardOwner)
};

} // namespace Lexameter
