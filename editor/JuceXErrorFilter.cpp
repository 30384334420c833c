/*
 * Installs a process-wide Xlib error handler that drops errors raised on the display owned by
 * juce::XWindowSystem and forwards every other error to the handler it replaced. On other
 * platforms the three calls do nothing and the filter never reports itself installed.
 */
#include "JuceXErrorFilter.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 // Exposes juce::XWindowSystem, the owner of JUCE's X connection.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
 #include <X11/Xlib.h>
 #include <atomic>
#endif

namespace Lexameter
{

#if JUCE_LINUX

namespace
{
    // Read by the handler, which Xlib may call on any thread that makes requests.
    std::atomic<XErrorHandler> previousHandler { nullptr };
    std::atomic<bool> installed { false };

    int filterError (::Display* display, XErrorEvent* event)
    {
        // getInstanceWithoutCreating returns null while no window system exists, and then nothing
        // is filtered.
        if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
            if (display != nullptr && display == system->getDisplay())
                return 0;

        if (auto handler = previousHandler.load())
            return handler (display, event);

        return 0;
    }
}

void JuceXErrorFilter::install()
{
    // The exchange makes a repeated install return early; without it, previousHandler would become
    // filterError itself and forwarding would call itself forever.
    if (installed.exchange (true))
        return;

    previousHandler = ::XSetErrorHandler (filterError);
}

void JuceXErrorFilter::remove()
{
    if (! installed.exchange (false))
        return;

    // XSetErrorHandler returns the handler it displaced. If that is not the filter, a later
    // handler was on top, so it is set back and keeps its place.
    auto current = ::XSetErrorHandler (previousHandler.load());
    if (current != filterError)
        ::XSetErrorHandler (current);
}

bool JuceXErrorFilter::isInstalled()
{
    return installed;
}

#else

void JuceXErrorFilter::install() {}
void JuceXErrorFilter::remove() {}
bool JuceXErrorFilter::isInstalled() { return false; }

#endif

} // namespace Lexameter
