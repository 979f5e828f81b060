/*
 * Drives a scripted realtime lighting demo with two behaviours. One builds a lightmapped quad as
 * it awakes; the other fixes the frame step and the solver mode in Start, then counts frames in
 * Update and acts at two set counts. The objects to act on are looked up by name at that moment,
 * so a missing one costs a warning and the demo runs on.
 */
#include "scripting-api/SampleRealtimeGI.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/GIUtils.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "scripting-api/Debug.h"
#include "scripting-api/DynamicGI.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/SampleSphere.h"
#include "scripting-api/Time.h"

#include <vector>

namespace Samples
{
void SampleGISurface::Awake()
{
    using OrvaneEngine::Vector2;
    using OrvaneEngine::Vector3;
    const std::vector<Vector3> positions = {Vector3(-0.5f, 0.0f, -0.5f), Vector3(-0.5f, 0.0f, 0.5f),
                                            Vector3(0.5f, 0.0f, 0.5f), Vector3(0.5f, 0.0f, -0.5f)};
    const std::vector<Vector3> normals(4, Vector3(0.0f, 1.0f, 0.0f));
    // These run parallel to the positions, each being x and z plus 0.5: the corner (-0.5, 0.5)
    // gets (0, 1). Reordering one list means reordering the other.
    const std::vector<Vector2> realtimeUVs = {Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                              Vector2(1.0f, 0.0f)};
    // Clockwise seen from the front, the side the renderer keeps when culling back faces.
    const std::vector<int> triangles = {0, 1, 3, 1, 2, 3};
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_uv3(realtimeUVs);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleGISurface");
}

void SampleRealtimeGI::Start()
{
    // With a fixed step, a frame count stands for a set time: frame 10 comes a third of a second
    // in, however long the frames really take.
    OrvaneEngine::Time::set_captureFramerate(30);
    OrvaneEngine::DynamicGI::set_synchronousMode(true);
}

void SampleRealtimeGI::Update()
{
    // Counted before the tests, so the first Update is frame 1. Testing for equality makes each
    // action run once, with no retry if its object is missing on that frame.
    ++m_Frame;
    // This test has to stay above the early return below, which leaves on every frame except 10
    // and would otherwise keep frame 25 from getting here.
    if (m_Frame == kOverlayFrame)
        ShowFloorOverlay();
    if (m_Frame != kChangeFrame)
        return;
    Transform* panel = FindActiveTransformWithPath("Panel");
    // A missing object and an object without a renderer both end as null, so one check covers the
    // two cases.
    Renderer* renderer = panel != nullptr ? panel->GetGameObject().QueryComponent<Renderer>() : nullptr;
    if (renderer == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleRealtimeGI: no Panel renderer to make emit");
        return;
    }
    OrvaneEngine::DynamicGI::SetEmissive(OrvaneEngine::RendererRef::From(renderer),
                                         OrvaneEngine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    OrvaneEngine::Debug::Log("SampleRealtimeGI: frame 10: the panel emits green");
}

void SampleRealtimeGI::ShowFloorOverlay()
{
    Transform* floor = FindActiveTransformWithPath("Floor");
    Renderer* renderer = floor != nullptr ? floor->GetGameObject().QueryComponent<Renderer>() : nullptr;
    // Availability is tested here, before the manager is fetched further down.
    if (renderer == nullptr || !OverlayManager::IsAvailable())
    {
        OrvaneEngine::Debug::LogWarning("SampleRealtimeGI: no Floor renderer or GI overlay to show");
        return;
    }
    // The floor's GI instance, by its system, as the overlay's own stepping would reach it.
    dynamic_array<OverlayManager::Instance> instances(kMemTempAlloc);
    OverlayManager::GetLightmapInstances(instances);
    for (const OverlayManager::Instance& instance : instances)
    {
        // The instance ID links the scene's renderer to its GI entry; that entry supplies the
        // system hash Select needs, which the renderer is not asked for.
        if (instance.instanceID != renderer->GetInstanceID())
            continue;
        OverlayManager& overlay = OverlayManager::Get();
        overlay.SetTextureType(kGITextureIrradiance);
        overlay.Select(instance.instanceID, instance.systemHash);
        OrvaneEngine::Debug::Log("SampleRealtimeGI: frame 25: the GI overlay shows the floor's irradiance");
        // Leaving at the first match means the warning after the loop is reached only when no
        // entry belongs to the floor.
        return;
    }
    OrvaneEngine::Debug::LogWarning("SampleRealtimeGI: the floor is not in the GI scene");
}

MonoClass* RegisterSampleGISurface(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleGISurface")
        .Parent(monoBehaviour)
        .CppType<SampleGISurface>()
        .Method<&SampleGISurface::Awake>("Awake");
}

MonoClass* RegisterSampleRealtimeGI(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleRealtimeGI")
        .Parent(monoBehaviour)
        .CppType<SampleRealtimeGI>()
        .Method<&SampleRealtimeGI::Start>("Start")
        .Method<&SampleRealtimeGI::Update>("Update");
}
} // namespace Samples
