/*
 * Gives the enabled state of a behaviour to both C++ callers and managed scripts. The BehaviourRef
 * members and the registered internal calls share the same free functions, so both behave alike.
 */
#include "scripting-api/BehaviourRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
// The cast is unchecked: self must wrap a behaviour. A missing native object raises before the
// cast.
Behaviour& BehaviourOrRaise(OrvaneEngine::Object* self)
{
    return static_cast<Behaviour&>(OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self));
}

bool Behaviour_get_enabled(OrvaneEngine::Object* self)
{
    return BehaviourOrRaise(self).GetEnabled();
}

void Behaviour_set_enabled(OrvaneEngine::Object* self, bool value)
{
    BehaviourOrRaise(self).SetEnabled(value);
}

// Reports membership in the manager, not the enabled flag, so an enabled behaviour can still
// answer false.
bool Behaviour_get_isActiveAndEnabled(OrvaneEngine::Object* self)
{
    return BehaviourOrRaise(self).IsAddedToManager();
}
} // namespace

namespace OrvaneEngine
{
bool BehaviourRef::get_enabled() const
{
    return Behaviour_get_enabled(GetWrapper());
}

void BehaviourRef::set_enabled(bool value) const
{
    Behaviour_set_enabled(GetWrapper(), value);
}

bool BehaviourRef::get_isActiveAndEnabled() const
{
    return Behaviour_get_isActiveAndEnabled(GetWrapper());
}

void BehaviourRef::Register()
{
    // The strings are the names that managed code binds to and must match its declarations.
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.Behaviour")
        .Instance<&Behaviour_get_enabled>("get_enabled")
        .Instance<&Behaviour_set_enabled>("set_enabled")
        .Instance<&Behaviour_get_isActiveAndEnabled>("get_isActiveAndEnabled");
}
} // namespace OrvaneEngine
