/*
 * Lets scripts read and change occlusion areas and portals by forwarding each property to the
 * native component. Native() resolves the wrapper on every access, so a null or dead reference
 * raises before any component code runs.
 */
#include "scripting-api/OcclusionRef.h"

#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
::OcclusionArea& OcclusionAreaRef::Native() const
{
    // The downcast is unchecked: the wrapper must belong to an OcclusionArea. The null and dead
    // checks happen first, inside NativeObjectOrRaise.
    return static_cast<::OcclusionArea&>(NativeObjectOrRaise(GetWrapper()));
}
Vector3 OcclusionAreaRef::get_center() const
{
    const Vector3f& c = Native().GetCenter();
    // Copies the components into the script vector type, so later native changes don't reach the
    // returned value.
    return Vector3(c.x, c.y, c.z);
}
void OcclusionAreaRef::set_center(const Vector3& value) const
{
    Native().SetCenter(Vector3f(value.x, value.y, value.z));
}
Vector3 OcclusionAreaRef::get_size() const
{
    const Vector3f& s = Native().GetSize();
    return Vector3(s.x, s.y, s.z);
}
void OcclusionAreaRef::set_size(const Vector3& value) const
{
    Native().SetSize(Vector3f(value.x, value.y, value.z));
}
void OcclusionAreaRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "OcclusionArea").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}

::OcclusionPortal& OcclusionPortalRef::Native() const
{
    // Unchecked in the same way, so the wrapper must belong to an OcclusionPortal.
    return static_cast<::OcclusionPortal&>(NativeObjectOrRaise(GetWrapper()));
}
bool OcclusionPortalRef::get_open() const
{
    return Native().GetIsOpen();
}
void OcclusionPortalRef::set_open(bool value) const
{
    Native().SetIsOpen(value);
}
void OcclusionPortalRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "OcclusionPortal").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
