#pragma once
// SendMouseEvents: once a frame, finds what the mouse is over through every camera (the GUI
// element layer, 3D physics, 2D physics: one hit slot each, later cameras overriding earlier
// ones) and sends each hit object its mouse messages: down, up-as-button and up, drag, then
// over, exit and enter as the hit changes. A receiver without the method ignores the message.
#include "scripting-api/CameraRef.h"
#include "scripting-api/GameObjectRef.h"

namespace OrvaneEngine
{
struct HitInfo
{
    GameObjectRef target;
    CameraRef camera;

    // Both objects alive.
    explicit operator bool() const { return static_cast<bool>(target) && static_cast<bool>(camera); }
    static bool Compare(const HitInfo& a, const HitInfo& b) { return a.target == b.target && a.camera == b.camera; }
    void SendMessage(const char* name) const;
};

struct SendMouseEvents
{
    enum Slot
    {
        kGUILayerSlot = 0,
        kPhysics3DSlot = 1,
        kPhysics2DSlot = 2,
        kSlotCount = 3,
    };

    // Called by the engine once a frame with 1 (skip cameras rendering into a texture).
    static void DoSendMouseEvents(int skipRTCameras);
    // The GUI took the mouse: the next pass casts no rays.
    static void SetMouseMoved();
    static void SendEvents(int slot, const HitInfo& hit);

    static constexpr const char* kMouseDown = "OnMouseDown";
    static constexpr const char* kMouseUp = "OnMouseUp";
    static constexpr const char* kMouseUpAsButton = "OnMouseUpAsButton";
    static constexpr const char* kMouseDrag = "OnMouseDrag";
    static constexpr const char* kMouseEnter = "OnMouseEnter";
    static constexpr const char* kMouseExit = "OnMouseExit";
    static constexpr const char* kMouseOver = "OnMouseOver";

    static void Register();
    static void ResetForTests();
};
} // namespace OrvaneEngine
