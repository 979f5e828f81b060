// A canvas of 10,000 UI quads regenerated (generate, sort, prepare, geometry) and the
// geometry job alone, against the limit: a memcpy of the same vertex and index bytes. The
// canvas regenerates its own instruction list, as the app's canvas does, and the same quads as
// a bare array of instructions are regenerated in a row of their own.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIBatches.h"
#include "Runtime/UI/UIInstruction.h"
#include "bench/common/CpuBufferGfxDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kQuadCount = 10000;

struct CanvasScene
{
    CpuBufferGfxDevice device;
    Mesh* quad = nullptr;
    Orvane::Material* material = nullptr;
    // Never destroyed: it holds mesh references the object model's end would see released.
    UI::CanvasData& canvas = *new UI::CanvasData;
    std::vector<UI::UIInstruction>& instructions = canvas.instructions;

    CanvasScene()
    {
        // The script refill rows of this folder (UIMeshBench.cpp) may have started the object
        // model already, with the same classes: the engine canvas renderer needs the UI's. An
        // earlier folder of the program may have started it without them (the mesh is a core
        // class, so only the UI's own class tells).
        if (Object::StringToClassID("CanvasRenderer") < 0)
            InitializeObjectModel(
                []()
                {
                    RegisterClass_Material();
                    RegisterUIClasses();
                });
        Prismel::CommonPropertyNames::StaticInitialize();
        SetGfxDevice(&device);
        CreateJobSystem();
        quad = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        quad->ResizeVertices(4, 0x9F);
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(0, 10, 0), Vector3f(10, 10, 0), Vector3f(10, 0, 0)};
        quad->SetVertices(positions, 4);
        quad->SetSubMeshCount(1);
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        quad->RecalculateBounds();
        material = Orvane::Material::CreateWithoutShader(0);
        instructions.resize(kQuadCount);
        for (int i = 0; i < kQuadCount; ++i)
        {
            UI::UIInstruction& in = instructions[static_cast<size_t>(i)];
            in.meshData = quad->AcquireSharedMeshData();
            in.subMeshes[0] = quad->GetSubMesh(0);
            in.materials[0] = material;
            in.drawnSubMeshCount = 1;
            in.localBounds = MinMaxAABB(quad->GetLocalAABB());
            in.matrix.SetTranslate(Vector3f(static_cast<float>(i % 100) * 12, static_cast<float>(i / 100) * 12, 0));
            in.index = i;
            // Every tenth element uses another texture, so the sort has work to do.
            in.texture = TextureID(i % 10 == 0 ? 2u : 1u);
            UI::DoSyncWorldRect(in);
        }
    }
};

CanvasScene& Scene()
{
    static CanvasScene s_Scene;
    return s_Scene;
}

void Regenerate(benchmark::State& state, UI::CanvasData* canvas)
{
    CanvasScene& scene = Scene();
    UI::Batches batches;
    UI::CanvasJobData job;
    job.screenSpace = true;
    int changed = 0;
    for (auto _ : state)
    {
        // The app regenerates a canvas only when something in it changed: one element a
        // regeneration, so the canvas's kept copy of its list renews one record each time.
        if (canvas != nullptr)
        {
            canvas->MarkInstructionChanged(changed);
            changed = (changed + 1) % kQuadCount;
        }
        UI::ScheduleUIJobsForInstructions(batches, kQuadCount, scene.instructions.data(), 1.0f, kQuadCount * 4,
                                          kQuadCount * 6, job, canvas);
        UI::WaitOnBatchGeneration(batches);
    }
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

void BM_CanvasRegenerate(benchmark::State& state)
{
    Regenerate(state, &Scene().canvas);
}
BENCHMARK(BM_CanvasRegenerate)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same with the changed element really moved: each regeneration one element steps half a
// quad to the right, onto its neighbour (or back), so the overlaps the sort keeps change.
void BM_CanvasRegenerateOneMoved(benchmark::State& state)
{
    CanvasScene& scene = Scene();
    UI::CanvasData& canvas = scene.canvas;
    UI::Batches batches;
    UI::CanvasJobData job;
    job.screenSpace = true;
    std::vector<bool> moved(kQuadCount, false);
    auto place = [&](int i, bool away)
    {
        UI::UIInstruction& in = scene.instructions[static_cast<size_t>(i)];
        in.matrix.SetTranslate(Vector3f(static_cast<float>(i % 100) * 12 + (away ? 6.0f : 0.0f),
                                        static_cast<float>(i / 100) * 12, 0));
        UI::DoSyncWorldRect(in);
        canvas.MarkInstructionChanged(i);
        moved[static_cast<size_t>(i)] = away;
    };
    int changed = 0;
    for (auto _ : state)
    {
        place(changed, !moved[static_cast<size_t>(changed)]);
        changed = (changed + 1) % kQuadCount;
        UI::ScheduleUIJobsForInstructions(batches, kQuadCount, scene.instructions.data(), 1.0f, kQuadCount * 4,
                                          kQuadCount * 6, job, &canvas);
        UI::WaitOnBatchGeneration(batches);
    }
    // The scene is shared with the other rows: every element goes home.
    for (int i = 0; i < kQuadCount; ++i)
        if (moved[static_cast<size_t>(i)])
            place(i, false);
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}
BENCHMARK(BM_CanvasRegenerateOneMoved)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasRegenerateBareList(benchmark::State& state)
{
    Regenerate(state, nullptr);
}
BENCHMARK(BM_CanvasRegenerateBareList)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasGeometryJob(benchmark::State& state)
{
    CanvasScene& scene = Scene();
    std::vector<UI::TransformGeometryInstruction> geometry(kQuadCount);
    std::vector<UI::TransformGeometryDetail> details(kQuadCount);
    for (int i = 0; i < kQuadCount; ++i)
    {
        UI::TransformGeometryInstruction& g = geometry[static_cast<size_t>(i)];
        g.meshData = scene.instructions[static_cast<size_t>(i)].meshData;
        g.vertexCount = 4;
        g.indexCount = 6;
        UI::SetGeometryTransform(g, details[static_cast<size_t>(i)], scene.instructions[static_cast<size_t>(i)].matrix,
                                 ColorRGBAf(1, 1, 1, 1));
        g.subBatchBaseVertex = 0;
        g.hasGeometry = true;
    }
    std::vector<uint8_t> vertices(static_cast<size_t>(kQuadCount) * 4 * UI::kUIVertexStride);
    std::vector<uint8_t> indices(static_cast<size_t>(kQuadCount) * 6 * 2);
    for (auto _ : state)
    {
        UI::WriteUIGeometry(geometry.data(), details.data(), kQuadCount, vertices.data(), vertices.size(),
                            indices.data(), indices.size(), false);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(vertices.size() + indices.size()));
}
BENCHMARK(BM_CanvasGeometryJob)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameBytes(benchmark::State& state)
{
    // The limit: the same vertex and index bytes copied into one buffer, element by element.
    const size_t vertexBytes = 4 * UI::kUIVertexStride, indexBytes = 12;
    std::vector<uint8_t> source(vertexBytes + indexBytes, 1);
    std::vector<uint8_t> target(static_cast<size_t>(kQuadCount) * (vertexBytes + indexBytes));
    for (auto _ : state)
    {
        uint8_t* out = target.data();
        for (int i = 0; i < kQuadCount; ++i, out += vertexBytes + indexBytes)
            std::memcpy(out, source.data(), vertexBytes + indexBytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(target.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMicrosecond);
} // namespace
