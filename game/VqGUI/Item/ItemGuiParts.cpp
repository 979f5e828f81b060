/*
 * Gives the item windows null-tolerant access to their wired parts. The part helpers resolve the
 * stored reference through LivePart or StoredRect on each call, so a missing part yields an empty
 * result or no action, and callers need no checks of their own.
 */
#include "game/VqGUI/Item/ItemGuiParts.h"

#include "game/GameLogic/ImageLoading.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace VqGUI::ItemGui
{
void SetPartText(const ScriptRef<MonoObject>& part, const std::string& text)
{
    if (auto* label = LivePart<OrvaneEngine::UI::Text>(part))
        label->set_text(text);
}

std::string PartText(const ScriptRef<MonoObject>& part)
{
    const auto* label = LivePart<OrvaneEngine::UI::Text>(part);
    return label != nullptr ? label->get_text() : std::string();
}

OrvaneEngine::RectTransformRef PartRect(const ScriptRef<MonoObject>& part)
{
    // A rectangle wired as itself, else the rectangle of the component's object.
    if (const OrvaneEngine::RectTransformRef stored = OrvaneEngine::UI::StoredRect(part))
        return stored;
    // Reached only when the part is not itself a rectangle; any other component leads to one
    // through its transform.
    auto* component = LivePart<OrvaneEngine::Component>(part);
    if (component == nullptr)
        return OrvaneEngine::RectTransformRef();
    return OrvaneEngine::RectTransformRef::From(OrvaneEngine::ComponentRef(component).get_transform());
}

OrvaneEngine::RectTransformRef OwnRect(OrvaneEngine::MonoBehaviour* self)
{
    return OrvaneEngine::RectTransformRef::From(OrvaneEngine::ComponentRef(self).get_transform());
}

GameLogic::ImageLoading* PartIcon(const ScriptRef<MonoObject>& part)
{
    return LivePart<GameLogic::ImageLoading>(part);
}

float LaidOutHeight(const OrvaneEngine::RectTransformRef& content)
{
    if (!content)
        return 0.0f;
    // The rebuild must come before the reading, or the rectangle could still have its old size. An
    // anchored y of -20 and a height of 100 give 20 + 100 = 120.
    OrvaneEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    return -content.get_anchoredPosition().y + content.get_rect().get_height();
}

void SetOwnShown(OrvaneEngine::MonoBehaviour* self, bool shown)
{
    // SetActive is called only on a real change of state.
    if (const OrvaneEngine::GameObjectRef go = OwnObject(self))
        if (go.get_activeSelf() != shown)
            go.SetActive(shown);
}

bool IsOwnShown(OrvaneEngine::MonoBehaviour* self)
{
    const OrvaneEngine::GameObjectRef go = OwnObject(self);
    // Reads the object's own flag, so it can be true while a parent is hidden.
    return go && go.get_activeSelf();
}
} // namespace VqGUI::ItemGui
