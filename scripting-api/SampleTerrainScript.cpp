/*
 * Shapes a terrain at the start and then sends the navigation agents across it. One function,
 * HillHeight, defines the hill, and both the height and the paint passes evaluate it, so the
 * painted area follows the raised one. Start does the terrain and then the wind, while Update
 * retries until the agents have accepted their goal, with m_Sent ending the work.
 */
#include "scripting-api/SampleTerrainScript.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Terrain/WindZone.h"
#include "scripting-api/Color.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/Navigation/NavMeshAgent.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Terrain/Terrain.h"
#include "scripting-api/Terrain/TerrainData.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/Wind/WindZone.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Samples
{
namespace
{
// The hill's height at a normalized point, as a share of the terrain's height: a raised cosine
// that meets the flat ground smoothly at its radius.
float HillHeight(float u, float v)
{
    // Distance is measured in normalized units, so on a terrain that is not square the hill's
    // outline is an ellipse.
    const float d = std::hypot(u - SampleTerrainScript::kHillX, v - SampleTerrainScript::kHillZ);
    // The cutoff is needed because the cosine would climb again past the radius and raise further
    // rings around the hill.
    if (d >= SampleTerrainScript::kHillRadius)
        return 0.0f;
    const float pi = 3.14159265f;
    // At the centre the cosine is 1 and the result is the full peak; at half the radius it is 0,
    // giving half the peak; at the radius it is -1, giving 0, which matches the flat ground
    // outside.
    return SampleTerrainScript::kHillPeak * 0.5f * (1.0f + std::cos(pi * d / SampleTerrainScript::kHillRadius));
}

// Raises the hill over the whole heightmap; the number of samples set, or 0.
int RaiseHill(const OrvaneEngine::TerrainData& data)
{
    const int w = data.get_heightmapWidth(), h = data.get_heightmapHeight();
    // At least two samples a side are needed, as the loop divides by w - 1 and h - 1. Height
    // samples lie on the terrain's edges, so the first is at 0 and the last at 1.
    if (w < 2 || h < 2)
        return 0;
    OrvaneEngine::Array2D<float> heights;
    heights.rows = h;
    heights.columns = w;
    heights.values.resize(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            heights.values[size_t(row) * size_t(w) + size_t(column)] =
                HillHeight(float(column) / float(w - 1), float(row) / float(h - 1));
    data.SetHeights(0, 0, heights);
    return w * h;
}

// Gives the second layer every texel of the hill above the paint line and the first layer the
// rest; the number of texels painted with the second, or -1 without two layers.
int PaintHill(const OrvaneEngine::TerrainData& data)
{
    const int layers = data.get_alphamapLayers();
    const int w = data.get_alphamapWidth(), h = data.get_alphamapHeight();
    if (layers < 2 || w < 1 || h < 1)
        return -1;
    OrvaneEngine::Array3D map;
    map.rows = h;
    map.columns = w;
    map.layers = layers;
    // Starting from zero lets the loop write a single 1 per texel, so the weights of each texel
    // add up to 1.
    map.values.assign(size_t(w) * size_t(h) * size_t(layers), 0.0f);
    int painted = 0;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
        {
            // The texel's middle.
            const float u = (float(column) + 0.5f) / float(w), v = (float(row) + 0.5f) / float(h);
            // The threshold is a share of the peak, so changing the peak's height leaves the
            // painted outline where it was.
            const bool hill = HillHeight(u, v) > SampleTerrainScript::kPaintAbove * SampleTerrainScript::kHillPeak;
            // Layers vary fastest, then columns, then rows. With 4 columns and 3 layers, row 1,
            // column 2 starts at (4 + 2) * 3 = 18; ground sets entry 18 and hill sets entry 19.
            const size_t at = (size_t(row) * size_t(w) + size_t(column)) * size_t(layers);
            map.values[at + (hill ? 1 : 0)] = 1.0f;
            painted += hill ? 1 : 0;
        }
    data.SetAlphamaps(0, 0, map);
    return painted;
}

// Colours an agent's object orange. An object without a renderer or material is left as it is.
void PaintAgent(Orvane::GameObject& go)
{
    if (auto* renderer = go.QueryComponent<Renderer>())
        if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
            material->set_color(OrvaneEngine::Color(1.0f, 0.5f, 0.0f, 1.0f));
}
} // namespace

void SampleTerrainScript::Start()
{
    const OrvaneEngine::TerrainRef terrain = OrvaneEngine::TerrainRef::get_activeTerrain();
    // Without a terrain this is an empty reference, so the check below covers both a missing
    // terrain and one without data. Its early return skips the wind as well.
    const OrvaneEngine::ObjectRef<OrvaneEngine::TerrainData> data =
        terrain ? terrain.get_terrainData() : OrvaneEngine::ObjectRef<OrvaneEngine::TerrainData>();
    if (!data)
    {
        OrvaneEngine::Debug::LogWarning("SampleTerrainScript: no active terrain with an asset");
        return;
    }
    const int raised = RaiseHill(*data.GetWrapper());
    // Painting evaluates the hill formula afresh and does not read back the heights just stored.
    const int painted = PaintHill(*data.GetWrapper());
    OrvaneEngine::Debug::Log("SampleTerrainScript: raised the hill over " + std::to_string(raised) +
                             " heights and painted " + std::to_string(painted) + " texels of it");

    Orvane::GameObject* own = OrvaneEngine::UI::GameObjectOf(this);
    const auto wind =
        OrvaneEngine::FaceOf<OrvaneEngine::WindZoneRef>(own != nullptr ? own->QueryComponent<::WindZone>() : nullptr);
    // The wind zone is optional: an object without one passes over this step with no warning.
    if (wind)
    {
        wind.set_windMain(kWindMain);
        // The text form has six decimals, so cutting it to four characters turns a value such as
        // 0.500000 into 0.50.
        OrvaneEngine::Debug::Log("SampleTerrainScript: wind main " + std::to_string(wind.get_windMain()).substr(0, 4));
    }
}

void SampleTerrainScript::Update()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // Agents may not be there on the first frames, so this waits for them. Once m_Sent is true,
    // agents that appear later are neither coloured nor sent.
    if (m_Sent || manager == nullptr || manager->GetAgents().empty())
        return;
    int sent = 0;
    for (::NavMeshAgent* native : manager->GetAgents())
    {
        PaintAgent(native->GetGameObject());
        const OrvaneEngine::NavMeshAgentRef agent = OrvaneEngine::NavMeshAgentRef::From(native);
        // Counts the agents that accepted the goal, since a request can be refused.
        sent += agent.SetDestination(OrvaneEngine::Vector3(kGoalX, 0.0f, kGoalZ)) ? 1 : 0;
    }
    // Every agent must have accepted. With 2 of 3 accepted the flag stays false, and the next
    // frame colours and sends all three again. The list is known not to be empty here, so zero
    // sent cannot pass as success.
    m_Sent = sent == int(manager->GetAgents().size());
    if (m_Sent)
        OrvaneEngine::Debug::Log("SampleTerrainScript: " + std::to_string(sent) + " agent sent across the flat ground");
}

// Binds the two engine-called methods; the hill and agent helpers stay plain C++ functions private
// to this source.
MonoClass* RegisterSampleTerrainScript(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleTerrainScript")
        .Parent(monoBehaviour)
        .CppType<SampleTerrainScript>()
        .Method<&SampleTerrainScript::Start>("Start")
        .Method<&SampleTerrainScript::Update>("Update");
}
} // namespace Samples
