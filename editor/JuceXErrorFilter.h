#pragma once

namespace Lexameter
{

/** Keeps X errors raised on JUCE's own X connection away from the process's error handler.

    Inside a plug-in JUCE installs no X error handler, so an error on its connection (a request
    about a window the window manager has just destroyed, when the editor's window closes) goes
    to the host's handler, and GTK's handler ends the host. While installed, this handler
    swallows errors whose display is JUCE's connection and passes every other error to the
    handler it replaced. It is process-wide: installed once per module, shared by every
    instance, removed when the module unloads. Message thread only. */
class JuceXErrorFilter
{
public:
    /** Installs the filter unless it is installed already. */
    static void install();

    /** Puts the replaced handler back, but only when the filter is still the current handler:
        a handler installed after it keeps its place (the filter then forwards nothing, since it
        no longer runs). */
    static void remove();

    /** True between install() and remove(). */
    static bool isInstalled();
};

} // namespace Lexameter
