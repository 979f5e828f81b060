/*
 * Copies a stored colour to the UI graphic on the same object, once, when the script starts. The
 * registration exposes that colour as a field, so content can set it before Start reads it.
 */
#include "scripting-api/SampleGraphicTint.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <vector>

namespace Samples
{
void SampleGraphicTint::Start()
{
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    OrvaneEngine::UI::Graphic* graphic =
        go != nullptr ? OrvaneEngine::UI::GetComponent<OrvaneEngine::UI::Graphic>(*go) : nullptr;
    // Covers both a missing object and an object without a graphic; the script then does nothing
    // more than warn.
    if (graphic == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleGraphicTint: no graphic on its object to colour");
        return;
    }
    // Applied only here, so a later change to m_Color doesn't reach the graphic.
    graphic->set_color(m_Color);
}

MonoClass* RegisterSampleGraphicTint(MonoImage* image)
{
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    MonoClass* monoBehaviour = mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour");
    ManagedClassBuilder builder(image, "Samples", "SampleGraphicTint");
    builder.Parent(monoBehaviour).CppType<SampleGraphicTint>().Method<&SampleGraphicTint::Start>("Start");
    std::vector<MonoCustomAttribute> stored;
    if (MonoClass* serializeField = mono_class_from_name(engine, "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    // A colour is a struct, so the field is declared as a value type and has to name its class as
    // well.
    builder.AddField({"m_Color", MONO_TYPE_VALUETYPE, mono_class_from_name(engine, "OrvaneEngine", "Color"),
                      ORVANE_SCRIPT_FIELD_OFFSET(SampleGraphicTint, m_Color), FIELD_ATTRIBUTE_PUBLIC, stored});
    return builder.Get();
}
} // namespace Samples
