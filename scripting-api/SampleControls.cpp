/*
 * Builds a whole-number input field and a dropdown under the script's own canvas object and logs
 * what they report. Awake does the whole setup: it makes each control with the default factory,
 * places it, binds a member function to its event and, once both exist, gives their texts a font.
 * After that, control comes back only through the two bound listeners, which keep no state and
 * just write a log line. The listeners are bound by C++ member pointer, so the managed class
 * registers Awake alone.
 */
#include "scripting-api/SampleControls.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/TextRendering/Font.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Font.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/DefaultControls.h"
#include "scripting-api/UI/Dropdown.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <vector>

namespace Samples
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using namespace OrvaneEngine::UI;

// The factor applies to x and y only; z stays 1 because the controls are flat.
constexpr float kScale = 3.0f;

// Under the canvas at a position in canvas units, three times the default size.
void Place(const GameObjectRef& control, const RectTransformRef& canvas, Vector2 position)
{
    const RectTransformRef rect = RectTransformRef::From(control.get_transform());
    // Parented before the position and scale are set, so that both are values relative to the
    // canvas and the reparenting can't disturb them.
    rect.SetParent(canvas, false);
    rect.set_anchoredPosition(position);
    rect.set_localScale(Vector3(kScale, kScale, 1.0f));
}

} // namespace

void SampleControls::Awake()
{
    auto* native = dynamic_object_cast<TextRenderingPrivate::Font>(
        GetBuiltinResourceManager().GetResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf"));
    const OrvaneEngine::Font font = OrvaneEngine::Font::Of(native);
    // The object that carries this script serves as the canvas, so it has to have a rect
    // transform.
    const RectTransformRef canvas =
        RectTransformRef::From(OrvaneEngine::EventSystems::GameObjectHandleOf(this).get_transform());

    const GameObjectRef fieldObject = DefaultControls::CreateInputField({});
    Place(fieldObject, canvas, Vector2(0.0f, 300.0f));
    // Relies on the factory putting the InputField on the root object it returns, not on a child.
    InputField& field = *fieldObject.GetComponent<InputField>().GetWrapper();
    field.set_contentType(InputField::IntegerNumber);
    // The field draws its own caret: the keyboard's input line stays hidden.
    field.set_shouldHideMobileInput(true);
    field.get_onEndEdit()->AddListener(OrvaneAction<std::string>::Bind<&SampleControls::OnEndEdit>(this));

    const GameObjectRef dropdownObject = DefaultControls::CreateDropdown({});
    Place(dropdownObject, canvas, Vector2(0.0f, 0.0f));
    Dropdown& dropdown = *dropdownObject.GetComponent<Dropdown>().GetWrapper();
    dropdown.get_onValueChanged()->AddListener(OrvaneAction<int32_t>::Bind<&SampleControls::OnValueChanged>(this));

    // Runs after both controls are complete so that one pass reaches their texts. The true
    // argument takes in inactive children too, so text that is hidden for now gets the font as
    // well.
    for (const GameObjectRef& root : {fieldObject, dropdownObject})
    {
        const ScriptRef<MonoArray> texts = root.GetComponentsInChildren<Text>(true);
        // The array's storage is read as plain object pointers; the dynamic_cast below skips an
        // empty slot or an object of another type.
        auto* const* slots = reinterpret_cast<MonoObject* const*>(texts->data.get());
        for (uintptr_t i = 0; i < texts->length; ++i)
            if (auto* text = dynamic_cast<Text*>(slots[i]))
                text->set_font(font);
    }
}

void SampleControls::OnEndEdit(std::string text)
{
    OrvaneEngine::Debug::Log("SampleControls: onEndEdit \"" + text + "\"");
}

void SampleControls::OnValueChanged(int32_t value)
{
    // The value is the zero-based index of the chosen option: picking the third of three logs 2.
    OrvaneEngine::Debug::Log("SampleControls: dropdown value " + std::to_string(value));
}

MonoClass* RegisterSampleControls(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleControls")
        .Parent(monoBehaviour)
        .CppType<SampleControls>()
        .Method<&SampleControls::Awake>("Awake");
}
} // namespace Samples
