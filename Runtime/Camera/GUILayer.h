#pragma once
// GUILayer: sits beside a camera and, after the camera's scene, draws the registered legacy GUI
// elements whose layer the camera's culling mask selects, ordered by their local z. It also
// answers which element lies under a screen position.
//
// One process-wide set serves every layer. Elements join and leave it only at the start of a
// draw, so scripts that switch elements while a layer draws never change a walk.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/delayed_set.h"

class GUIElement;

class GUILayer : public Behaviour
{
    ORVANE_DECLARE_OBJECT(GUILayer, Behaviour, 92, "GUILayer")
public:
    using ElementSet = delayed_set<PPtr<GUIElement>>;

    GUILayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override {}
    void RemoveFromManager() override {}

    void RenderGUILayer();
    // The element under the screen position with the greatest local z; null for none, and for a
    // layer without a camera. Registrations queued since the last draw are not seen.
    GUIElement* HitTest(const Vector2f& screenPosition);

    static void InitializeClass();
    static void CleanupClass();
    // Null outside class initialisation and clean-up.
    static ElementSet* GetElements() { return ms_GUIElements; }

private:
    static ElementSet* ms_GUIElements;
};

// Local z of a's transform below b's.
bool SortGUIByDepth(GUIElement* a, GUIElement* b);

void RegisterClass_GUILayer();
