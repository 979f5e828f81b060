/*
 * Turns the mouse position and the first button into messages to the objects under the mouse. A
 * pass first rebuilds the current hits from the cameras, then handles each slot on its own by
 * comparing the new hit with the one kept from the previous pass and with the one recorded at the
 * press. These records live in one shared state, so the passes have to run in frame order.
 * SetMouseMoved affects just the next pass, which clears the flag when it ends.
 */
#include "scripting-api/SendMouseEvents.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Input.h"
#include "scripting-api/Mathf.h"

#include <cmath>
#include <limits>

namespace OrvaneEngine
{
namespace
{
// Hit arrays are indexed by slot. The last and mouse-down hits carry over between passes, while
// the current hits are rebuilt in each one.
struct MouseState
{
    bool mouseUsed = false;
    HitInfo lastHit[SendMouseEvents::kSlotCount];
    HitInfo mouseDownHit[SendMouseEvents::kSlotCount];
    HitInfo currentHit[SendMouseEvents::kSlotCount];
    std::vector<CameraRef> cameras;
};
MouseState& State()
{
    // Allocated on first use and never deleted, so it stays valid while other statics are
    // destroyed at exit.
    static MouseState* s_State = new MouseState();
    return *s_State;
}
} // namespace

void HitInfo::SendMessage(const char* name) const
{
    target.SendMessage(name, SendMessageValue(), SendMessageOptions::DontRequireReceiver);
}

void SendMouseEvents::SetMouseMoved()
{
    State().mouseUsed = true;
}

void SendMouseEvents::DoSendMouseEvents(int skipRTCameras)
{
    MouseState& state = State();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int count = CameraRef::get_allCamerasCount();
    // Resized only when the camera count changes, so the storage is reused from frame to frame.
    if (state.cameras.size() != static_cast<size_t>(count))
        state.cameras.assign(static_cast<size_t>(count), CameraRef());
    CameraRef::GetAllCameras(state.cameras);

    // Clearing comes before the mouseUsed test: when the GUI has the mouse, the slots stay empty
    // and objects hovered until now get their exit message.
    for (HitInfo& hit : state.currentHit)
        hit = HitInfo();

    if (!state.mouseUsed)
    {
        for (const CameraRef& camera : state.cameras)
        {
            if (!camera || (skipRTCameras != 0 && camera.HasTargetTexture()))
                continue;
            if (!camera.get_pixelRect().Contains(mousePosition))
                continue;
            // No GUI element layer exists on this platform's cameras: slot 0 stays empty.
            if (camera.get_eventMask() == 0)
                continue;
            const Ray ray = camera.ScreenPointToRay(mousePosition);
            const float directionZ = ray.get_direction().z;
            // Length the ray needs to cross the depth between the clip planes: planes at 1 and 101
            // with a direction z of 0.5 give 100 / 0.5 = 200. A z near 0 would divide by zero, so
            // the ray is unlimited then; the absolute value handles a negative z.
            const float distance =
                Mathf::Approximately(0.0f, directionZ)
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((camera.get_farClipPlane() - camera.get_nearClipPlane()) / directionZ);
            // A layer has to be in both masks to be hit.
            const int layerMask = camera.get_cullingMask() & camera.get_eventMask();
            // With clear flags 1 or 2, a miss also erases the hit of an earlier camera; with other
            // flags that hit stays.
            const bool hides = camera.get_clearFlags() == 1 || camera.get_clearFlags() == 2;

            const GameObjectRef hit3D = camera.RaycastTry(ray, distance, layerMask);
            if (hit3D)
                state.currentHit[kPhysics3DSlot] = HitInfo{hit3D, camera};
            else if (hides)
                state.currentHit[kPhysics3DSlot] = HitInfo();

            const GameObjectRef hit2D = camera.RaycastTry2D(ray, distance, layerMask);
            if (hit2D)
                state.currentHit[kPhysics2DSlot] = HitInfo{hit2D, camera};
            else if (hides)
                state.currentHit[kPhysics2DSlot] = HitInfo();
        }
    }

    // Messages go out after the last camera, so a hit that a later camera replaced gets none.
    for (int slot = 0; slot < kSlotCount; ++slot)
        SendEvents(slot, state.currentHit[slot]);
    state.mouseUsed = false;
}

void SendMouseEvents::SendEvents(int slot, const HitInfo& hit)
{
    MouseState& state = State();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& mouseDown = state.mouseDownHit[slot];
    HitInfo& last = state.lastHit[slot];

    // The press is tested before the held state, so the frame of the press sends no drag.
    if (down)
    {
        if (hit)
        {
            mouseDown = hit;
            mouseDown.SendMessage(kMouseDown);
        }
    }
    else if (!held)
    {
        if (mouseDown)
        {
            // Up-as-button needs the release over the same object through the same camera, and
            // goes out before the plain up. Clearing the record afterwards keeps later frames from
            // sending up again.
            if (HitInfo::Compare(hit, mouseDown))
                mouseDown.SendMessage(kMouseUpAsButton);
            mouseDown.SendMessage(kMouseUp);
            mouseDown = HitInfo();
        }
    }
    else if (mouseDown)
    {
        mouseDown.SendMessage(kMouseDrag);
    }

    // Two empty hits compare equal, so an idle mouse over nothing sends nothing.
    if (HitInfo::Compare(hit, last))
    {
        if (hit)
            hit.SendMessage(kMouseOver);
    }
    else
    {
        // A target destroyed since the last pass tests false here and gets no exit message.
        if (last)
            last.SendMessage(kMouseExit);
        if (hit)
        {
            hit.SendMessage(kMouseEnter);
            hit.SendMessage(kMouseOver);
        }
    }
    // Stored last, because the comparison above needs the previous pass's hit.
    last = hit;
}

void SendMouseEvents::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder events = ManagedClassBuilder(image, "OrvaneEngine", "SendMouseEvents");
    events.Parent(mono_orvane_defaults().objectClass).Sealed();
    constexpr uint32_t kPrivateStatic = METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC;
    events.Method<&DoSendMouseEvents>("DoSendMouseEvents", kPrivateStatic)
        .Method<&SetMouseMoved>("SetMouseMoved", kPrivateStatic);
}

void SendMouseEvents::ResetForTests()
{
    // The shared object is assigned over, not replaced, so references from State() stay valid.
    MouseState& state = State();
    state = MouseState();
    CameraRef::SetRaycasters(nullptr, nullptr);
}
} // namespace OrvaneEngine
