// The state send pass over 1,000 views observing transforms, each packed with delta against
// the baseline its last pass left, beside a plain loop that compares each view's 40 state bytes
// (position, rotation, scale) with its copy and copies the changed ones into one byte buffer.
// The rows change none, half or all of the transforms between passes. The call rows pack a call
// of (int, float, Vector3, string) against its declaration and read it back into arguments,
// beside writing and reading the same values straight on a bit stream.
#include "Platform/Transport/BitStream.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCPacking.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kViews = 1000;

struct ViewWorld
{
    std::vector<NetworkView*> views;
    std::vector<Transform*> transforms;
    std::vector<std::vector<uint8_t>> baselines;
    ViewWorld()
    {
        static const bool s_Started = []
        {
            InitializeObjectModel(nullptr);
            return true;
        }();
        (void)s_Started;
        for (int i = 0; i < kViews; ++i)
        {
            Orvane::GameObject& object = CreateGameObject("view", "Transform", "NetworkView", nullptr);
            NetworkView* view = object.QueryComponent<NetworkView>();
            view->Reset();
            NetworkViewID id;
            id.SetSceneID(static_cast<uint32_t>(i + 1));
            view->SetViewID(id);
            views.push_back(view);
            transforms.push_back(object.QueryComponentTransform());
            transforms.back()->SetPosition(Vector3f(float(i), 0, 0));
        }
        baselines.resize(kViews);
        PeerKit::BitStream stream;
        for (int i = 0; i < kViews; ++i)
        {
            std::vector<uint8_t> state;
            views[i]->Pack(stream, &state, nullptr, 0, 128);
            baselines[i] = state;
        }
    }
};

ViewWorld& World()
{
    static ViewWorld s_World;
    return s_World;
}

// Moves every `stride`-th view by a step larger than the position's maximum difference.
void Move(ViewWorld& world, int stride, float& step)
{
    if (stride == 0)
        return;
    step = -step;
    for (int i = 0; i < kViews; i += stride)
    {
        const Vector3f at = world.transforms[i]->GetPosition();
        world.transforms[i]->SetPosition(Vector3f(at.x + step, at.y, at.z));
    }
}

void BM_LegacyStateSendPass(benchmark::State& state)
{
    ViewWorld& world = World();
    const int stride = static_cast<int>(state.range(0));
    PeerKit::BitStream stream;
    std::vector<uint8_t> next;
    float step = 0.5f;
    size_t changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Move(world, stride, step);
        state.ResumeTiming();
        for (int i = 0; i < kViews; ++i)
        {
            std::vector<uint8_t>& baseline = world.baselines[i];
            if (world.views[i]->Pack(stream, &next, baseline.data(), static_cast<int>(baseline.size()), 127))
            {
                baseline.swap(next);
                ++changed;
            }
            benchmark::DoNotOptimize(stream.GetData());
        }
    }
    state.counters["changed"] = static_cast<double>(changed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LegacyStateSendPass)->Arg(0)->Arg(2)->Arg(1);

// The same 40 bytes per view, compared with the copy and copied out when changed.
void BM_LegacyStatePlainCopy(benchmark::State& state)
{
    ViewWorld& world = World();
    const int stride = static_cast<int>(state.range(0));
    std::vector<uint8_t> copies(kViews * 40);
    std::vector<uint8_t> out(kViews * 40);
    float step = 0.5f;
    size_t changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Move(world, stride, step);
        state.ResumeTiming();
        size_t written = 0;
        for (int i = 0; i < kViews; ++i)
        {
            Transform& transform = *world.transforms[i];
            float values[10];
            const Vector3f p = transform.GetLocalPosition();
            const Quaternionf q = transform.GetLocalRotation();
            const Vector3f s = transform.GetLocalScale();
            const float all[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
            std::memcpy(values, all, sizeof(values));
            uint8_t* copy = copies.data() + i * 40;
            if (std::memcmp(copy, values, 40) != 0)
            {
                std::memcpy(copy, values, 40);
                std::memcpy(out.data() + written, values, 40);
                written += 40;
                ++changed;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["changed"] = static_cast<double>(changed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LegacyStatePlainCopy)->Arg(0)->Arg(2)->Arg(1);

RPCMethodDeclaration Declaration()
{
    return {"Moved", "Bench", {RPCKind::Int, RPCKind::Float, RPCKind::Vector3, RPCKind::String}};
}

std::vector<RPCArgument> Arguments()
{
    std::vector<RPCArgument> args(4);
    args[0].kind = RPCKind::Int;
    args[0].intValue = 42;
    args[1].kind = RPCKind::Float;
    args[1].floatValue = 0.5f;
    args[2].kind = RPCKind::Vector3;
    args[2].vector = Vector3f(1, 2, 3);
    args[3].kind = RPCKind::String;
    args[3].stringValue = "player moved";
    return args;
}

void BM_LegacyCallPackAndRead(benchmark::State& state)
{
    const RPCMethodDeclaration method = Declaration();
    const std::vector<RPCArgument> args = Arguments();
    std::vector<RPCArgument> read;
    NetworkMessageInfo info;
    PeerKit::BitStream stream;
    for (auto _ : state)
    {
        stream.Reset();
        PackRPCArguments(stream, method, args, true, nullptr);
        UnpackRPCArguments(stream, method, info, read, nullptr);
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(BM_LegacyCallPackAndRead);

// The same values written and read by hand, the string as its length and bytes.
void BM_LegacyCallHandWritten(benchmark::State& state)
{
    const std::string text = "player moved";
    PeerKit::BitStream stream;
    std::string readText;
    for (auto _ : state)
    {
        stream.Reset();
        stream.Write(int32_t(42));
        stream.Write(0.5f);
        stream.Write(1.0f);
        stream.Write(2.0f);
        stream.Write(3.0f);
        stream.Write(static_cast<uint32_t>(text.size()));
        stream.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        int32_t i = 0;
        float f = 0, x = 0, y = 0, z = 0;
        uint32_t length = 0;
        stream.Read(i);
        stream.Read(f);
        stream.Read(x);
        stream.Read(y);
        stream.Read(z);
        stream.Read(length);
        readText.resize(length);
        stream.ReadBytes(reinterpret_cast<uint8_t*>(readText.data()), length);
        benchmark::DoNotOptimize(readText.data());
        benchmark::DoNotOptimize(i + f + x + y + z);
    }
}
BENCHMARK(BM_LegacyCallHandWritten);
} // namespace
