#include "scripting-api/BehaviourRef.h"

#include "Runtime/GameCode/Behaviour.h"
#include "scripting-api/InternalCalls.h"

namespace
{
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
    static const InternalCallEntry kCalls[] = {
        {"get_enabled", InternalCallAddress(&Behaviour_get_enabled)},
        {"set_enabled", InternalCallAddress(&Behaviour_set_enabled)},
        {"get_isActiveAndEnabled", InternalCallAddress(&Behaviour_get_isActiveAndEnabled)},
    };
    RegisterInternalCalls("OrvaneEngine.Behaviour", kCalls);
}
} // namespace OrvaneEngine
