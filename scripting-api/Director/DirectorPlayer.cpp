/*
 * Gives scripts and C++ callers one path to the native DirectorPlayer component. Each operation is
 * a free function over the script object: the DirectorPlayerRef members call it with their
 * wrapper, and Register binds the same function as an internal call, so both ways in meet the same
 * checks. Every operation first resolves the wrapper to its native player through PlayerOrRaise,
 * and the script side keeps no playback state of its own.
 */
#include "scripting-api/Director/DirectorPlayer.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Director/AnimationPlayable.h"
#include "scripting-api/Director/Playable.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace OrvaneEngine::Experimental::Director
{
namespace
{
::DirectorPlayer& PlayerOrRaise(OrvaneEngine::Object* self)
{
    // The cast is unchecked, so self must be the wrapper of a DirectorPlayer and of no other
    // component.
    return static_cast<::DirectorPlayer&>(ObjectRefBase::NativeObjectOrRaise(self));
}

void DirectorPlayer_PlayInternal(OrvaneEngine::Object* self, Playable* root, MonoObject* data)
{
    // A null root and a released playable both reach the native Play as a null pointer; neither
    // raises here.
    PlayerOrRaise(self).Play(root != nullptr ? root->NativeOrNull() : nullptr, data);
}

void DirectorPlayer_Stop(OrvaneEngine::Object* self)
{
    PlayerOrRaise(self).Stop();
}

void DirectorPlayer_SetTime(OrvaneEngine::Object* self, double time)
{
    ::DirectorPlayer& player = PlayerOrRaise(self);
    // The player is resolved before the value is looked at, so a missing player raises even for a
    // NaN. A refused time leaves the player's time as it was.
    if (!std::isfinite(time))
    {
        ErrorString(Format("DirectorPlayer time must be a finite number; %f is refused", time).c_str());
        return;
    }
    player.SetTime(time);
}

double DirectorPlayer_GetTime(OrvaneEngine::Object* self)
{
    return PlayerOrRaise(self).GetTime();
}

void DirectorPlayer_SetTimeUpdateMode(OrvaneEngine::Object* self, DirectorUpdateMode mode)
{
    PlayerOrRaise(self).SetTimeUpdateMode(mode);
}

DirectorUpdateMode DirectorPlayer_GetTimeUpdateMode(OrvaneEngine::Object* self)
{
    return PlayerOrRaise(self).GetTimeUpdateMode();
}
} // namespace

::DirectorPlayer& DirectorPlayerRef::Native() const
{
    return PlayerOrRaise(GetWrapper());
}

void DirectorPlayerRef::PlayInternal(Playable* root, MonoObject* data) const
{
    DirectorPlayer_PlayInternal(GetWrapper(), root, data);
}

void DirectorPlayerRef::Stop() const
{
    DirectorPlayer_Stop(GetWrapper());
}

void DirectorPlayerRef::SetTime(double time) const
{
    DirectorPlayer_SetTime(GetWrapper(), time);
}

double DirectorPlayerRef::GetTime() const
{
    return DirectorPlayer_GetTime(GetWrapper());
}

void DirectorPlayerRef::SetTimeUpdateMode(DirectorUpdateMode mode) const
{
    DirectorPlayer_SetTimeUpdateMode(GetWrapper(), mode);
}

DirectorUpdateMode DirectorPlayerRef::GetTimeUpdateMode() const
{
    return DirectorPlayer_GetTimeUpdateMode(GetWrapper());
}

void DirectorPlayerRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine.Experimental.Director", "DirectorPlayer").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.Experimental.Director.DirectorPlayer")
        .Instance<&DirectorPlayer_PlayInternal>("PlayInternal")
        .Instance<&DirectorPlayer_Stop>("Stop")
        .Instance<&DirectorPlayer_SetTime>("SetTime")
        .Instance<&DirectorPlayer_GetTime>("GetTime")
        .Instance<&DirectorPlayer_SetTimeUpdateMode>("SetTimeUpdateMode")
        .Instance<&DirectorPlayer_GetTimeUpdateMode>("GetTimeUpdateMode");
}

void RegisterDirectorClasses()
{
    // Goes first because it also registers DirectorUpdateMode, which two of DirectorPlayer's
    // internal calls take or return.
    Playable::Register();
    AnimationPlayable::Register();
    DirectorPlayerRef::Register();
}
} // namespace OrvaneEngine::Experimental::Director
