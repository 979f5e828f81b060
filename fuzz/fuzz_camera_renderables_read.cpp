// Halos, projectors and GUI textures arrive in downloaded scenes and bundles: any bytes are read
// as one (streamed, byte-swapped, or checked against the class's own tree, optionally as version
// 1), repaired, then turned into what a camera would draw from them: the halo's strip, the
// projector's matrices, the GUI texture's box and hit test. After the repair no size, clip plane
// or inset may be non-finite.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 3-4 the class), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/ScreenVertex.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace CameraRenderablesReadFuzz
{
void RequireFinite(float v)
{
    if (!std::isfinite(v))
        std::abort();
}

void ExerciseHalo(Halo& halo)
{
    halo.CheckConsistency();
    RequireFinite(halo.GetSize());
    HaloManager::Halo record{};
    record.cameraPosition = Vector3f(0.0f, 0.0f, -2.0f * halo.GetSize() - 1.0f);
    record.size = halo.GetSize();
    record.color = halo.GetColor();
    ScreenVertex strip[HaloManager::kVerticesPerHalo];
    HaloManager::WriteHaloVertices(record, false, strip);
}

void ExerciseProjector(Projector& projector)
{
    projector.CheckConsistency();
    RequireFinite(projector.m_NearClipPlane);
    RequireFinite(projector.m_FarClipPlane);
    RequireFinite(projector.m_FieldOfView);
    RequireFinite(projector.m_AspectRatio);
    RequireFinite(projector.m_OrthographicSize);
    (void)projector.CalculateProjectionMatrix();
    ProjectorRenderSettings settings;
    projector.SetupProjectorSettings(nullptr, settings);
}

void ExerciseGUITexture(GUITexture& element)
{
    element.CheckConsistency();
    const Rectf camera(0.0f, 0.0f, 750.0f, 1334.0f);
    RequireFinite(element.m_PixelInset.x);
    RequireFinite(element.m_PixelInset.y);
    RequireFinite(element.m_PixelInset.width);
    RequireFinite(element.m_PixelInset.height);
    // Finite but huge insets may still overflow the box; it only feeds comparisons and vertices.
    (void)element.GetScreenRect(camera);
    (void)element.HitTest(Vector2f(375.0f, 667.0f), camera);
}

template<class T>
void ReadAndExercise(const dynamic_array<uint8_t>& bytes, int read, bool versionOne, void (*exercise)(T&))
{
    auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*object, bytes, read, versionOne);
    exercise(*object);
    FuzzObjectReads::WriteBack(*object);
    DestroySingleObject(object);
}
} // namespace CameraRenderablesReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CameraRenderablesReadFuzz;
    FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 4) != 0;
    switch ((data[0] >> 3) % 3)
    {
    case 0:
        ReadAndExercise<Halo>(bytes, read, versionOne, &ExerciseHalo);
        break;
    case 1:
        ReadAndExercise<Projector>(bytes, read, versionOne, &ExerciseProjector);
        break;
    default:
        ReadAndExercise<GUITexture>(bytes, read, versionOne, &ExerciseGUITexture);
        break;
    }
    return 0;
}
