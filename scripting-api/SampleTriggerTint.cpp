/*
 * Lets a scripted object react to physics contacts: a trigger contact recolours the object's own
 * material and logs a line, while a collision only logs. Both handlers turn script objects into
 * names through one helper, which has a fallback text, so a missing object doesn't stop the log.
 * The registration function binds the handlers by name and exposes the tint as a field of the
 * managed class.
 */
#include "scripting-api/SampleTriggerTint.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/Physics/Collision.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <string>

namespace Samples
{
namespace TriggerTintDetail
{
// Gives the name of the game object that the script object belongs to, or "nothing" when the
// lookup finds none.
std::string NameOf(const MonoObject* script)
{
    const Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(script);
    return go != nullptr ? std::string(go->GetName()) : std::string("nothing");
}
} // namespace TriggerTintDetail

void SampleTriggerTint::OnTriggerEnter(MonoObject* other)
{
    Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this);
    if (self == nullptr)
        return;
    // A missing renderer or material skips only the tint; the log line below is still written.
    if (auto* renderer = self->QueryComponent<Renderer>())
        if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
            material->set_color(m_Tint);
    OrvaneEngine::Debug::Log("SampleTriggerTint: " + TriggerTintDetail::NameOf(other) + " entered " +
                             std::string(self->GetName()));
}

void SampleTriggerTint::OnCollisionEnter(OrvaneEngine::Collision* collision)
{
    // The collider is asked for only when the report holds a collision; otherwise the other side
    // is logged as "nothing".
    const OrvaneEngine::CollisionRef report(collision);
    const std::string other =
        report ? TriggerTintDetail::NameOf(report.get_collider().GetWrapper()) : std::string("nothing");
    OrvaneEngine::Debug::Log("SampleTriggerTint: " + TriggerTintDetail::NameOf(this) + " hit by " + other);
}

MonoClass* RegisterSampleTriggerTint(MonoImage* image)
{
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    ManagedClassBuilder builder(image, "Samples", "SampleTriggerTint");
    builder.Parent(mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour"));
    builder.CppType<SampleTriggerTint>()
        .Method<&SampleTriggerTint::OnTriggerEnter>("OnTriggerEnter")
        .Method<&SampleTriggerTint::OnCollisionEnter>("OnCollisionEnter");
    std::vector<MonoCustomAttribute> stored;
    if (MonoClass* serializeField = mono_class_from_name(engine, "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    // The offset ties the managed field to the C++ member, so the name, type and offset here must
    // change together with m_Tint.
    builder.AddField({"m_Tint", MONO_TYPE_VALUETYPE, mono_class_from_name(engine, "OrvaneEngine", "Color"),
                      ORVANE_SCRIPT_FIELD_OFFSET(SampleTriggerTint, m_Tint), FIELD_ATTRIBUTE_PUBLIC, stored});
    return builder.Get();
}
} // namespace Samples
