/*
 * Forwards a script's projector properties to the engine's projector object, which holds all the
 * state; nothing is cached here. Every property access first goes through Native, which resolves
 * the wrapper to the engine object. The frustum properties come from one macro that pairs a plain
 * read with a write followed by a consistency check, while the layer mask and the material are
 * passed on without that check. Register describes the class to the managed runtime.
 */
#include "scripting-api/ProjectorRef.h"

#include "Runtime/Camera/Projector.h"
#include "Runtime/Shaders/Material.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
::Projector& ProjectorRef::Native() const
{
    // The static_cast does no type check of its own, so the wrapper must belong to a projector.
    return static_cast<::Projector&>(NativeObjectOrRaise(GetWrapper()));
}

// The value is stored before CheckConsistency runs, because the check works on the projector's
// fields. A getter called right after a setter may therefore return a corrected value instead of
// the one passed in.
#define ORVANE_PROJECTOR_CHECKED_FIELD(Type, name, field)                                                              \
    Type ProjectorRef::get_##name() const                                                                              \
    {                                                                                                                  \
        return Native().field;                                                                                         \
    }                                                                                                                  \
    void ProjectorRef::set_##name(Type value) const                                                                    \
    {                                                                                                                  \
        ::Projector& projector = Native();                                                                             \
        projector.field = value;                                                                                       \
        projector.CheckConsistency();                                                                                  \
    }
ORVANE_PROJECTOR_CHECKED_FIELD(float, nearClipPlane, m_NearClipPlane)
ORVANE_PROJECTOR_CHECKED_FIELD(float, farClipPlane, m_FarClipPlane)
ORVANE_PROJECTOR_CHECKED_FIELD(float, fieldOfView, m_FieldOfView)
ORVANE_PROJECTOR_CHECKED_FIELD(float, aspectRatio, m_AspectRatio)
ORVANE_PROJECTOR_CHECKED_FIELD(bool, orthographic, m_Orthographic)
ORVANE_PROJECTOR_CHECKED_FIELD(float, orthographicSize, m_OrthographicSize)
#undef ORVANE_PROJECTOR_CHECKED_FIELD

int ProjectorRef::get_ignoreLayers() const
{
    return static_cast<int>(Native().m_IgnoreLayers);
}
void ProjectorRef::set_ignoreLayers(int value) const
{
    // The mask is carried bit for bit: -1 becomes 0xFFFFFFFF, which sets all 32 layer bits, and
    // the getter turns it back into -1.
    Native().m_IgnoreLayers = static_cast<uint32_t>(value);
}
Orvane::Material* ProjectorRef::get_material() const
{
    return Native().GetMaterial();
}
void ProjectorRef::set_material(Orvane::Material* value) const
{
    Native().SetMaterial(value);
}

void ProjectorRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Projector").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
