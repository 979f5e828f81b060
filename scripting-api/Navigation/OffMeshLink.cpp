/*
 * Gives scripts access to the engine's off-mesh link component through a face that adds no state
 * of its own. Each property call resolves the component again through Native() and forwards to it,
 * converting transforms between their script and engine forms on the way. The area is the one
 * value checked here before it is stored. The link data record works the other way round: it
 * carries only an instance ID, which is turned back into a face on request. Register publishes the
 * class and binds these methods under the names that scripts call.
 */
#include "scripting-api/Navigation/OffMeshLink.h"

#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Components/OffMeshLinkData.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
::OffMeshLink& OffMeshLinkRef::Native() const
{
    // The cast is not checked at run time, so it relies on the wrapper belonging to an OffMeshLink
    // component.
    return static_cast<::OffMeshLink&>(NativeObjectOrRaise(GetWrapper()));
}

bool OffMeshLinkRef::get_activated() const
{
    return Native().GetActivated();
}

void OffMeshLinkRef::set_activated(bool value) const
{
    Native().SetActivated(value);
}

bool OffMeshLinkRef::get_biDirectional() const
{
    return Native().GetBiDirectional();
}

void OffMeshLinkRef::set_biDirectional(bool value) const
{
    Native().SetBiDirectional(value);
}

bool OffMeshLinkRef::get_autoUpdatePositions() const
{
    return Native().GetAutoUpdatePositions();
}

void OffMeshLinkRef::set_autoUpdatePositions(bool value) const
{
    Native().SetAutoUpdatePositions(value);
}

// There is no setter to go with this, so scripts can read the occupied state but not change it.
bool OffMeshLinkRef::get_occupied() const
{
    return Native().GetOccupied();
}

float OffMeshLinkRef::get_costOverride() const
{
    return Native().GetCostOverride();
}

void OffMeshLinkRef::set_costOverride(float value) const
{
    Native().SetCostOverride(value);
}

int OffMeshLinkRef::get_area() const
{
    return static_cast<int>(Native().GetArea());
}

// The link stores any index and the connection carries it into the area table, so one past the
// table is refused here.
void OffMeshLinkRef::set_area(int value) const
{
    ::OffMeshLink& native = Native();
    // The sign is tested while the value is still an int, since -1 cast to unsigned would become
    // 4294967295. With 32 areas, 0 to 31 pass and 32 is refused.
    if (value < 0 || value >= static_cast<int>(NavMeshAreas::kAreaCount))
    {
        // A refusal is logged, not raised: the script runs on and the link keeps its earlier area.
        ErrorString("Area index out of bounds");
        return;
    }
    native.SetArea(static_cast<unsigned>(value));
}

TransformRef OffMeshLinkRef::get_startTransform() const
{
    // A link whose start was never set answers an empty reference.
    return ScriptTransformOf(Native().GetStartTransform());
}

void OffMeshLinkRef::set_startTransform(const TransformRef& value) const
{
    Native().SetStartTransform(EngineTransformOf(value));
}

TransformRef OffMeshLinkRef::get_endTransform() const
{
    return ScriptTransformOf(Native().GetEndTransform());
}

void OffMeshLinkRef::set_endTransform(const TransformRef& value) const
{
    Native().SetEndTransform(EngineTransformOf(value));
}

void OffMeshLinkRef::UpdatePositions() const
{
    Native().UpdatePositions();
}

OffMeshLinkRef OffMeshLinkData::GetOffMeshLinkInternal(int instanceID)
{
    ::OffMeshLinkData native;
    // The engine's own record does the lookup, so a temporary one is given just the ID.
    native.instanceID = instanceID;
    return FaceOf<OffMeshLinkRef>(native.GetOffMeshLink());
}

void OffMeshLinkRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "OffMeshLink").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // The two navMeshLayer names are inline forwards to the area methods, so they share the bounds
    // check in set_area.
    FaceCalls("OrvaneEngine.OffMeshLink")
        .Bind<&OffMeshLinkRef::get_activated>("get_activated")
        .Bind<&OffMeshLinkRef::set_activated>("set_activated")
        .Bind<&OffMeshLinkRef::get_biDirectional>("get_biDirectional")
        .Bind<&OffMeshLinkRef::set_biDirectional>("set_biDirectional")
        .Bind<&OffMeshLinkRef::get_autoUpdatePositions>("get_autoUpdatePositions")
        .Bind<&OffMeshLinkRef::set_autoUpdatePositions>("set_autoUpdatePositions")
        .Bind<&OffMeshLinkRef::get_occupied>("get_occupied")
        .Bind<&OffMeshLinkRef::get_costOverride>("get_costOverride")
        .Bind<&OffMeshLinkRef::set_costOverride>("set_costOverride")
        .Bind<&OffMeshLinkRef::get_area>("get_area")
        .Bind<&OffMeshLinkRef::set_area>("set_area")
        .Bind<&OffMeshLinkRef::get_navMeshLayer>("get_navMeshLayer")
        .Bind<&OffMeshLinkRef::set_navMeshLayer>("set_navMeshLayer")
        .Bind<&OffMeshLinkRef::get_startTransform>("get_startTransform")
        .Bind<&OffMeshLinkRef::set_startTransform>("set_startTransform")
        .Bind<&OffMeshLinkRef::get_endTransform>("get_endTransform")
        .Bind<&OffMeshLinkRef::set_endTransform>("set_endTransform")
        .Bind<&OffMeshLinkRef::UpdatePositions>("UpdatePositions");
    // Bound as static because the lookup starts from an ID and has no link object to act on.
    FaceCalls("OrvaneEngine.OffMeshLinkData")
        .Static<&OffMeshLinkData::GetOffMeshLinkInternal>("GetOffMeshLinkInternal");
}
} // namespace OrvaneEngine
