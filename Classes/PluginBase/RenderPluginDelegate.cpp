/*
 * Registers a rendering delegate for life-cycle events once the main display exists, and lets an
 * array delegate pass events on to its members. The outermost array registers itself, then tells
 * its members of the display while a shared counter keeps them from registering. Later events
 * reach the array, which asks each member's RespondsTo mask before calling it.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"

namespace
{
// Set while an array delegate tells its members: the array passes the life-cycle calls on to
// them already, so a member registering itself as well would hear each event twice.
int s_InsideArray = 0;
} // namespace

void RenderPluginDelegate::MainDisplayInited(OrvaneDisplaySurfaceBase* surface)
{
    // Stored in either case, so a member of an array gets its surface although it skips the
    // registration.
    mainDisplaySurface = surface;
    if (s_InsideArray == 0)
        OrvaneRegisterLifeCycleListener(this);
}

uint32_t RenderPluginArrayDelegate::RespondsTo() const
{
    // The mask is fixed, whatever the members answer; they are filtered one by one when an event
    // is passed on. Each bit here needs a forwarding method below. kDidFinishLaunching is not in
    // the mask and has no forwarding method.
    return kDidBecomeActive | kWillResignActive | kDidEnterBackground | kWillEnterForeground | kWillTerminate |
           kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate | kOnFrameResolved;
}

void RenderPluginArrayDelegate::MainDisplayInited(OrvaneDisplaySurfaceBase* surface)
{
    // Runs before the counter rises, so the outermost array still sees 0 and registers. An array
    // inside another sees 1 and does not; it then raises the counter to 2 and drops it back to 1,
    // which keeps the outer array's remaining members from registering.
    RenderPluginDelegate::MainDisplayInited(surface);
    // Every delegate implements the required call.
    ++s_InsideArray;
    for (RenderPluginDelegate* member : delegateArray)
        member->MainDisplayInited(surface);
    --s_InsideArray;
}

// The call text is pasted in, so it can use the enclosing method's parameters. A member whose mask
// is 0x400 (kOnFrameResolved) gives 0 against kDidBecomeActive (0x2) and is skipped. The loop
// walks delegateArray itself, so a member must not add or remove entries while it is being called,
// and entries must not be null.
#define ORVANE_FAN_OUT(bit, call)                                                                                      \
    for (RenderPluginDelegate * member : delegateArray)                                                                \
    {                                                                                                                  \
        if (member->RespondsTo() & (bit))                                                                              \
            member->call;                                                                                              \
    }

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    ORVANE_FAN_OUT(kOnBeforeMainDisplaySurfaceRecreate, OnBeforeMainDisplaySurfaceRecreate(params))
}
void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    ORVANE_FAN_OUT(kOnAfterMainDisplaySurfaceRecreate, OnAfterMainDisplaySurfaceRecreate())
}
void RenderPluginArrayDelegate::OnFrameResolved()
{
    ORVANE_FAN_OUT(kOnFrameResolved, OnFrameResolved())
}
void RenderPluginArrayDelegate::DidBecomeActive(const Notification& n)
{
    ORVANE_FAN_OUT(kDidBecomeActive, DidBecomeActive(n))
}
void RenderPluginArrayDelegate::WillResignActive(const Notification& n)
{
    ORVANE_FAN_OUT(kWillResignActive, WillResignActive(n))
}
void RenderPluginArrayDelegate::DidEnterBackground(const Notification& n)
{
    ORVANE_FAN_OUT(kDidEnterBackground, DidEnterBackground(n))
}
void RenderPluginArrayDelegate::WillEnterForeground(const Notification& n)
{
    ORVANE_FAN_OUT(kWillEnterForeground, WillEnterForeground(n))
}
void RenderPluginArrayDelegate::WillTerminate(const Notification& n)
{
    ORVANE_FAN_OUT(kWillTerminate, WillTerminate(n))
}
#undef ORVANE_FAN_OUT
