/*
 * Answers layout size queries by scanning the script components of one game object on each call,
 * with nothing cached between calls. The axis functions choose between a width and a height
 * getter, each getter passes a pointer to an ILayoutElement member function, and GetLayoutProperty
 * runs the scan and settles between competing values. The component list is borrowed from the pool
 * for the length of one scan.
 */
#include "scripting-api/UI/LayoutUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <climits>

namespace OrvaneEngine::UI::LayoutUtility
{
// Axis 0 reads the width; any other value reads the height.
float GetMinSize(const RectTransformRef& rect, int axis)
{
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float GetPreferredSize(const RectTransformRef& rect, int axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float GetFlexibleSize(const RectTransformRef& rect, int axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float GetMinWidth(const RectTransformRef& rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f);
}

float GetPreferredWidth(const RectTransformRef& rect)
{
    // The two properties are resolved in separate scans, so they may come from different
    // participants. A minimum of 80 with a preferred width of 50 gives 80.
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0.0f));
}

float GetFlexibleWidth(const RectTransformRef& rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleWidth, 0.0f);
}

float GetMinHeight(const RectTransformRef& rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f);
}

float GetPreferredHeight(const RectTransformRef& rect)
{
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredHeight, 0.0f));
}

float GetFlexibleHeight(const RectTransformRef& rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleHeight, 0.0f);
}

float GetLayoutProperty(const RectTransformRef& rect, Selector property, float defaultValue)
{
    ILayoutElement* source = nullptr;
    return GetLayoutProperty(rect, property, defaultValue, source);
}

float GetLayoutProperty(const RectTransformRef& rect, Selector property, float defaultValue, ILayoutElement*& source)
{
    // Cleared before the early return, so a null rectangle cannot leave the caller's old pointer
    // in place.
    source = nullptr;
    Transform* transform = NativeTransform(rect);
    if (transform == nullptr)
        return 0.0f;
    PooledList<MonoObject*> components;
    ScriptComponentsOf(transform->GetGameObject(), *components);
    float result = defaultValue;
    int bestPriority = INT_MIN;
    for (MonoObject* component : *components)
    {
        auto* element = dynamic_cast<ILayoutElement*>(component);
        if (element == nullptr || !IsActiveOrNotBehaviour(component))
            continue;
        const int priority = element->get_layoutPriority();
        if (priority < bestPriority)
            continue;
        const float value = (element->*property)();
        // Negative means unset; NaN is not a size either.
        if (!(value >= 0.0f))
            continue;
        // Only a set value raises bestPriority, so a participant of priority 2 returning -1 hides
        // nobody below it. If priority 0 gives 100 and priority 1 gives 20, the result is 20 in
        // either component order.
        if (priority > bestPriority)
        {
            result = value;
            bestPriority = priority;
            source = element;
        }
        else if (value > result)
        {
            result = value;
            source = element;
        }
    }
    return result;
}
} // namespace OrvaneEngine::UI::LayoutUtility
