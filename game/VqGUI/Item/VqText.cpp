/*
 * Sets a label's text and moves its rectangle back to y 0 in the same call. The rectangle is found
 * through the text part and then kept for later calls.
 */
#include "game/VqGUI/Item/VqText.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace VqGUI::ItemGui
{
void VqText::set_text(const std::string& value)
{
    SetPartText(text, value);
    RestY();
}

std::string VqText::get_text() const
{
    return PartText(text);
}

void VqText::RestY()
{
    // Looked up again on each call until a rectangle is found.
    if (!OrvaneEngine::UI::StoredRect(rect))
        rect = OrvaneEngine::UI::StoreRect(PartRect(text));
    // Read back after the lookup, which may have found nothing; then the label is not moved.
    const OrvaneEngine::RectTransformRef shown = OrvaneEngine::UI::StoredRect(rect);
    // Only y is reset; x keeps its current value.
    if (shown)
        shown.set_anchoredPosition(OrvaneEngine::Vector2(shown.get_anchoredPosition().x, 0.0f));
}

MonoClass* VqText::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "VqText");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<VqText>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("text", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(VqText, text));
    return builder;
}
} // namespace VqGUI::ItemGui
