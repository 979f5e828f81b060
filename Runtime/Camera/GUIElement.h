#pragma once
// GUIElement: the base of the legacy screen-space GUI elements, placed by their transform in a
// camera's viewport space. Enabled elements register with the GUI layers' shared set (applied
// at the next GUI-layer draw); each camera's layer draws and hit-tests them.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
    ORVANE_DECLARE_OBJECT(GUIElement, Behaviour, 133, "GUIElement")
public:
    GUIElement(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws for a camera whose pixel rectangle is cameraRect.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in the camera's pixels, from the rectangle's lower left corner.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // Left and bottom edges hit, right and top ones do not; NaN never hits.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};

void RegisterClass_GUIElement();
