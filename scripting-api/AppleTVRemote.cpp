/*
 * Connects the script class for the TV remote to native code: the touch setting is passed straight
 * to the iOS player's input functions, and the other settings are bound to the inline functions of
 * the header.
 */
#include "scripting-api/AppleTVRemote.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

namespace OrvaneEngine::Apple::TV
{
bool Remote::get_touchesEnabled()
{
    return OrvaneGetAppleTVRemoteTouchesEnabled();
}

void Remote::set_touchesEnabled(bool value)
{
    OrvaneSetAppleTVRemoteTouchesEnabled(value);
}

void Remote::Register()
{
    // Binding goes by name, so these strings have to match the script declarations exactly.
    InternalCallBinder<void>("OrvaneEngine.Apple.TV.Remote")
        .Static<&get_touchesEnabled>("get_touchesEnabled")
        .Static<&set_touchesEnabled>("set_touchesEnabled")
        .Static<&get_allowExitToHome>("get_allowExitToHome")
        .Static<&set_allowExitToHome>("set_allowExitToHome")
        .Static<&get_allowRemoteRotation>("get_allowRemoteRotation")
        .Static<&set_allowRemoteRotation>("set_allowRemoteRotation")
        .Static<&get_reportAbsoluteDpadValues>("get_reportAbsoluteDpadValues")
        .Static<&set_reportAbsoluteDpadValues>("set_reportAbsoluteDpadValues");
}
} // namespace OrvaneEngine::Apple::TV
