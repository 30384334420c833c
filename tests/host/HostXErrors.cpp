/*
 * Records the display connection of every X error reaching the handler under one mutex, returns 0
 * so Xlib goes on, and hands the list over, cleared, on take.
 */
#include "HostXErrors.h"

#include <mutex>
#include <utility>

namespace Lexameter::test::HostXErrors
{
namespace
{
    std::mutex lock;
    std::vector<::Display*> recorded;
}

int handler (::Display* display, XErrorEvent*)
{
    const std::lock_guard<std::mutex> hold (lock);
    recorded.push_back (display);
    return 0;
}

std::vector<::Display*> take()
{
    const std::lock_guard<std::mutex> hold (lock);
    return std::exchange (recorded, {});
}

} // namespace Lexameter::test::HostXErrors
