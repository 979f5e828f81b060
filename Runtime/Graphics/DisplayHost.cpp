#include "Runtime/Graphics/DisplayHost.h"

#include "Platform/GLES/GlesContext.h"
#include "Runtime/Misc/HostSlot.h"

GlesContext* DisplayHost::GetCurrentContext()
{
    return GlesContext::Current();
}

namespace
{
// The device thread asks for the host as well as the main thread.
constinit HostSlot<DisplayHost>
    s_DisplayHost("No display host registered: no rendering context, one display, frames are not shown");
} // namespace

DisplayHost& GetDisplayHost()
{
    return s_DisplayHost.Get();
}

void SetDisplayHost(DisplayHost* host)
{
    s_DisplayHost.Set(host);
}
