/*
 * Builds a lightmapped quad in code and drives the loading and later unloading of a second scene.
 * The quad's Awake fills a mesh and hands it to its own object through GiveMeshToFilter. The other
 * behaviour loads build scene 1 beside the open one in Start, then counts updates until it unloads
 * the same index. The register functions bind these methods by name to managed classes that derive
 * from the engine's MonoBehaviour.
 */
#include "scripting-api/SampleLightmapMerge.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/DynamicGI.h"
#include "scripting-api/SampleSphere.h"
#include "scripting-api/SceneManager.h"

#include <vector>

namespace Samples
{
void SampleLightmapQuad::Awake()
{
    using OrvaneEngine::Vector2;
    using OrvaneEngine::Vector3;
    // Corners run bottom left, top left, top right, bottom right. The UVs and the triangle indices
    // rely on this order.
    const std::vector<Vector3> positions = {Vector3(-0.5f, -0.5f, 0.0f), Vector3(-0.5f, 0.5f, 0.0f),
                                            Vector3(0.5f, 0.5f, 0.0f), Vector3(0.5f, -0.5f, 0.0f)};
    const std::vector<Vector3> normals(4, Vector3(0.0f, 0.0f, -1.0f));
    // One UV per corner, in the same order: corner 2 at (0.5, 0.5) takes (1, 1).
    const std::vector<Vector2> lightmapUVs = {Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                              Vector2(1.0f, 0.0f)};
    // Clockwise seen from the front, the side the renderer keeps when culling back faces.
    const std::vector<int> triangles = {0, 1, 3, 1, 2, 3};
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_uv2(lightmapUVs);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleLightmapQuad");
}

void SampleLightmapMerge::Start()
{
    OrvaneEngine::DynamicGI::UpdateEnvironment();
    OrvaneEngine::SceneManager::LoadScene(1, OrvaneEngine::LoadSceneMode::Additive);
    OrvaneEngine::Debug::Log("SampleLightmapMerge: the second scene is loaded additively");
}

// The count rises before the test, so the 15th call unloads; the 16th compares 16 with 15 and
// returns, which keeps the unload to one call.
void SampleLightmapMerge::Update()
{
    // Counted in updates, not seconds, so the unload lands on the same frame on any machine.
    if (++m_Updates != kUnloadAtUpdate)
        return;
    // The index must stay the one Start loads.
    OrvaneEngine::SceneManager::UnloadScene(1);
    OrvaneEngine::Debug::Log("SampleLightmapMerge: the second scene is unloaded");
}

MonoClass* RegisterSampleLightmapQuad(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleLightmapQuad")
        .Parent(monoBehaviour)
        .CppType<SampleLightmapQuad>()
        .Method<&SampleLightmapQuad::Awake>("Awake");
}

MonoClass* RegisterSampleLightmapMerge(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleLightmapMerge")
        .Parent(monoBehaviour)
        .CppType<SampleLightmapMerge>()
        .Method<&SampleLightmapMerge::Start>("Start")
        .Method<&SampleLightmapMerge::Update>("Update");
}
} // namespace Samples
