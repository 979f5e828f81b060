#pragma once
// BehaviourRef: a script's handle of a behaviour (the script class "Behaviour"): the enabled
// flag and whether the behaviour currently takes part in the update, which needs it enabled
// and its game object active. Internal calls under "OrvaneEngine.Behaviour::<member>".
#include "scripting-api/ComponentRef.h"

namespace OrvaneEngine
{
class BehaviourRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;

    bool get_enabled() const;
    // Through the behaviour's own SetEnabled, so OnEnable and OnDisable run as they would.
    void set_enabled(bool value) const;
    bool get_isActiveAndEnabled() const;

    static void Register();
};
} // namespace OrvaneEngine
