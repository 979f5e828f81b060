// 1,000 UI quads handed from the vertex helper to the script mesh and on to a canvas renderer
// (FillMesh then SetMesh, the road of every graphic rebuild), against a memcpy of the same
// vertex and index bytes. The allocation counter is per refill with an unchanged layout.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/UI/VertexHelper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kQuads = 1000;

struct UIMeshWorld
{
    OrvaneEngine::CanvasRenderer* renderer = nullptr;
    OrvaneEngine::UI::VertexHelper* helper = nullptr;
    OrvaneEngine::Mesh mesh = OrvaneEngine::Mesh(nullptr);
    bool engineRendererMade = false;

    UIMeshWorld()
    {
        RegisterScriptingApiClasses();
        mono_thread_attach(mono_domain_get());
        // The canvas rows of this folder may have brought the object model up already, with the
        // same classes: the script canvas renderer fronts the engine's, which needs the UI's. An
        // earlier folder of the program may have started it without them (the mesh is a core
        // class, so only the UI's own class tells).
        if (Object::StringToClassID("CanvasRenderer") < 0)
            InitializeObjectModel(
                []()
                {
                    RegisterClass_Material();
                    RegisterUIClasses();
                });
        HeadlessUI::InstallScriptingManager();

        Orvane::GameObject& go = CreateGameObject("element", nullptr);
        MonoClass* klass =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "CanvasRenderer");
        auto* behaviour =
            static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(klass)));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        renderer = static_cast<OrvaneEngine::CanvasRenderer*>(behaviour->GetInstance());
        engineRendererMade = go.QueryComponent<UI::CanvasRenderer>() != nullptr;

        helper = new OrvaneEngine::UI::VertexHelper();
        for (int q = 0; q < kQuads; ++q)
        {
            OrvaneEngine::UIVertex quad[4];
            const float x = static_cast<float>(q % 40) * 10.0f, y = static_cast<float>(q / 40) * 10.0f;
            const float corners[4][2] = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
            for (int k = 0; k < 4; ++k)
            {
                quad[k].position = OrvaneEngine::Vector3(x + corners[k][0], y + corners[k][1], 0);
                quad[k].uv0 = OrvaneEngine::Vector2(corners[k][0] / 8.0f, corners[k][1] / 8.0f);
            }
            helper->AddUIVertexQuad(quad);
        }
        mesh = OrvaneEngine::Mesh();
    }
};

UIMeshWorld& World()
{
    static UIMeshWorld* s_World = new UIMeshWorld();
    return *s_World;
}

// Bytes of the same streams: position, colour, two UVs, normal, tangent and the indices.
size_t RefillBytes()
{
    const size_t vertices = static_cast<size_t>(kQuads) * 4;
    return vertices * (12 + 4 + 8 + 8 + 12 + 16) + static_cast<size_t>(kQuads) * 6 * sizeof(int);
}

void BM_UIMeshScriptRefill(benchmark::State& state)
{
    UIMeshWorld& world = World();
    // Without the engine's renderer the refill would stop at the script face and measure less.
    if (!world.engineRendererMade)
    {
        state.SkipWithError("the script canvas renderer has no engine canvas renderer");
        return;
    }
    const auto refill = [&]()
    {
        world.helper->FillMesh(world.mesh);
        world.renderer->SetMesh(world.mesh);
    };
    refill();
    refill();
    const uint64_t allocationsBefore = MemoryManager::GetThreadAllocationRequestCount();
    for (auto _ : state)
        refill();
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(MemoryManager::GetThreadAllocationRequestCount() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(RefillBytes()));
}
BENCHMARK(BM_UIMeshScriptRefill);

void BM_UIMeshScriptRefillMemcpyBaseline(benchmark::State& state)
{
    const size_t bytes = RefillBytes();
    std::vector<uint8_t> source(bytes, 1), target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_UIMeshScriptRefillMemcpyBaseline);
} // namespace
