// Cameras arrive in downloaded scenes and bundles: any bytes are read as one (streamed, byte-
// swapped, or checked against the class's own tree, optionally as version 1), repaired, then
// asked for everything that turns its stored numbers into matrices, rectangles and rays. A
// stored value must never overflow a conversion to integers or make a query crash.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the camera's data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace CameraReadFuzz
{
// The app's screen, so viewport rectangles meet real pixel sizes.
void ConfigureScreen(RecordingGfxDevice& device)
{
    auto* screen = new RecordingScreenManager();
    screen->width = 750;
    screen->height = 1334;
    SetScreenManager(screen);
    device.SetBackBufferSize(750, 1334);
}
} // namespace CameraReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CameraReadFuzz;
    FuzzRecordingDevice::StartOnce(nullptr, &ConfigureScreen);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* camera = static_cast<Camera*>(Object::Produce(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*camera, bytes, data[0] & 3, (data[0] & 4) != 0);
    camera->CheckConsistency();
    camera->AwakeFromLoad(kDidLoadFromDisk);

    const Rectf rect = camera->GetCameraRect(true);
    const RectInt pixels = RectfToRectInt(rect);
    (void)camera->IsValidToRender();
    (void)camera->GetWorldToClipMatrix();
    Matrix4x4f skybox;
    camera->GetSkyboxProjectionMatrix(camera->GetNear(), skybox);
    (void)camera->GetProjectionNear();
    (void)camera->GetProjectionFar();
    Plane planes[6];
    float base = 0.0f;
    camera->CalculateFrustumPlanes(planes, camera->GetWorldToClipMatrix(), camera->GetFar(), base, false);
    const Vector2f corner(rect.x + rect.width, rect.y + rect.height);
    (void)camera->ScreenPointToRay(corner);
    (void)camera->ViewportPointToRay(Vector2f(0.5f, 0.5f));
    (void)camera->WorldToScreenPoint(Vector3f(1.0f, 2.0f, 3.0f));
    (void)camera->WorldToViewportPoint(Vector3f(1.0f, 2.0f, 3.0f));
    (void)camera->ViewportToCameraPoint(Vector3f(0.5f, 0.5f, camera->GetFar()));
    (void)camera->ScreenToWorldPoint(Vector3f(static_cast<float>(pixels.x), static_cast<float>(pixels.y), 1.0f));
    camera->SetScreenViewportRect(rect);
    (void)camera->GetScreenViewportRectInt();
    DestroySingleObject(camera);
    return 0;
}
