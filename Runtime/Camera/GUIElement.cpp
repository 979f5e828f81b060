/*
 * Enters GUI elements in the set that GUILayer hands out, removes them again, and tests points
 * against their screen rectangle.
 */
#include "Runtime/Camera/GUIElement.h"

#include "Runtime/Camera/GUILayer.h"

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(GUIElement)

void RegisterClass_GUIElement()
{
    RegisterInitializeClassCallback(GUIElement::kClassID, &GUIElement::RegisterClass, nullptr, nullptr, nullptr);
}

void GUIElement::AddToManager()
{
    if (GUILayer::ElementSet* elements = GUILayer::GetElements())
        elements->add_delayed(PPtr<GUIElement>(this));
}

void GUIElement::RemoveFromManager()
{
    if (GUILayer::ElementSet* elements = GUILayer::GetElements())
        elements->remove_delayed(PPtr<GUIElement>(this));
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // The lower edges belong to the rectangle and the upper ones do not: with x 10 and width 5, 10
    // hits and 15 misses.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}
