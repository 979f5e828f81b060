#pragma once
// LayoutUtility: the effective layout sizes of a rectangle, read from every active participant
// on its game object. The highest priority that sets a property wins; among equal priorities
// the largest value. A null rectangle reads 0 whatever the default.
#include "scripting-api/RectTransformRef.h"

namespace OrvaneEngine::UI
{
class ILayoutElement;

namespace LayoutUtility
{
// Reads one property of a participant; a negative value means "not set".
using Selector = float (ILayoutElement::*)() const;

float GetMinSize(const RectTransformRef& rect, int axis);
float GetPreferredSize(const RectTransformRef& rect, int axis);
float GetFlexibleSize(const RectTransformRef& rect, int axis);
float GetMinWidth(const RectTransformRef& rect);
// Never below the minimum width.
float GetPreferredWidth(const RectTransformRef& rect);
float GetFlexibleWidth(const RectTransformRef& rect);
float GetMinHeight(const RectTransformRef& rect);
float GetPreferredHeight(const RectTransformRef& rect);
float GetFlexibleHeight(const RectTransformRef& rect);
float GetLayoutProperty(const RectTransformRef& rect, Selector property, float defaultValue);
// source: the participant that supplied the value, null when the default stands.
float GetLayoutProperty(const RectTransformRef& rect, Selector property, float defaultValue, ILayoutElement*& source);
} // namespace LayoutUtility
} // namespace OrvaneEngine::UI
