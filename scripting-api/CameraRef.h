#pragma once
// CameraRef: a script's handle of a camera (the script class "Camera"), so far what the
// mouse events and the UI's raycasters need: the list of every camera and the main one, each
// one's pixel rectangle, depth, clip planes and masks, the ray through a screen point, the
// viewport point of a screen point and the ray casts into the physics scenes. No physics
// module exists yet: until one installs its ray cast, every cast hits nothing.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"

#include <vector>

class Camera;

namespace OrvaneEngine
{
class CameraRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;

    // The render manager's cameras.
    static int get_allCamerasCount();
    // Fills the array from the front and clears the rest; the count written. An array
    // shorter than allCamerasCount raises "ArgumentException".
    static int GetAllCameras(std::vector<CameraRef>& cameras);
    // The first enabled camera tagged "MainCamera", or null.
    static CameraRef get_main();
    // The camera rendering now, or null.
    static CameraRef get_current();

    // The handle of a native camera; empty for null.
    static CameraRef From(::Camera* camera);

    Rect get_pixelRect() const;
    void set_pixelRect(const Rect& value) const;
    float get_nearClipPlane() const;
    void set_nearClipPlane(float value) const;
    float get_farClipPlane() const;
    void set_farClipPlane(float value) const;
    float get_depth() const;
    void set_depth(float value) const;
    // Every layer until told otherwise.
    int get_cullingMask() const;
    void set_cullingMask(int value) const;
    int get_eventMask() const { return -1; }
    // 1 skybox, 2 solid colour, 3 depth only, 4 nothing.
    int get_clearFlags() const { return 1; }
    // Cameras render to the screen only so far.
    bool HasTargetTexture() const { return false; }
    Ray ScreenPointToRay(const Vector3& position) const;
    // (0, 0) at the pixel rectangle's lower-left corner, (1, 1) at its upper right; z kept.
    Vector3 ScreenToViewportPoint(const Vector3& position) const;

    // The game object a ray cast hits, or null: distances below 2^-23, rays without a
    // direction and a missing physics module hit nothing.
    using RaycastFunction = GameObjectRef (*)(const Ray& ray, float distance, int layerMask);
    static GameObjectRef RaycastTry(const Ray& ray, float distance, int layerMask);
    static GameObjectRef RaycastTry2D(const Ray& ray, float distance, int layerMask);
    // What the 3D and 2D physics modules install (null: none).
    static void SetRaycasters(RaycastFunction physics3D, RaycastFunction physics2D);

    ::Camera& Native() const;

    static constexpr const char* kArrayTooSmallMessage =
        "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount "
        "to get the needed size.";
};
} // namespace OrvaneEngine
