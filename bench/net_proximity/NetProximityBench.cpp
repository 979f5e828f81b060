// The proximity checker's observer rebuild, beside its plain peer in the same run: 500 networked
// objects among 32 players on a 100 x 100 field, each checker's OnRebuildObservers asking the 3D
// physics world for the colliders in its sphere (the players' spheres of radius 0.5, each on a
// player owned by its connection), against a loop over the 32 players' positions that adds every
// player whose sphere reaches into the range. Both fill a fresh observer set per object; a check
// before the rows makes sure they find the same observers.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/CanvasManager.h"
#include "bench/common/PhysicsBenchMain.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/components/NetworkProximityChecker.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/Testing/CountingConnection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace NetProximityBench
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using Testing::CountingConnection;
using Testing::HeadlessNetworkWorld;

constexpr int kPlayers = 32;
constexpr int kObjects = 500;
constexpr float kField = 100.0f;
constexpr float kPlayerRadius = 0.5f;

struct Field
{
    HeadlessNetworkWorld world;
    std::vector<std::shared_ptr<CountingConnection>> connections;
    std::vector<Vector3> players;
    std::vector<NetworkProximityChecker*> checkers;
    std::vector<Vector3> objects;
    float range = 0.0f;

    Field()
    {
        NetworkServer::SetActiveForTests(true);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spot(0.0f, kField);
        for (int i = 0; i < kPlayers; ++i)
        {
            connections.push_back(std::make_shared<CountingConnection>());
            connections.back()->connectionId = i + 1;
            connections.back()->isReady = true;
            HeadlessNetworkWorld::Made player = world.MakeNetworked("Player", {});
            player.identity->SetConnectionToClient(connections.back(), 0);
            players.push_back(Vector3{spot(random), 0.0f, spot(random)});
            TransformRef(player.gameObject.get_transform()).set_position(players.back());
            AddComponents(*static_cast<Orvane::GameObject*>(player.gameObject.GetCachedPtr()), "SphereCollider",
                          nullptr);
        }
        MonoClass* checker = mono_orvane_class_for_cpp_type(typeid(NetworkProximityChecker));
        for (int i = 0; i < kObjects; ++i)
        {
            HeadlessNetworkWorld::Made made = world.MakeNetworked("Guarded", {checker});
            objects.push_back(Vector3{spot(random), 0.0f, spot(random)});
            TransformRef(made.gameObject.get_transform()).set_position(objects.back());
            checkers.push_back(static_cast<NetworkProximityChecker*>(made.behaviours.at(0)));
        }
        range = static_cast<float>(checkers.front()->visibilityRange);
    }
    // The players whose spheres reach into the object's range, by distance alone.
    void Nearby(const Vector3& at, ConnectionSet& observers) const
    {
        const float reach = range + kPlayerRadius;
        for (size_t p = 0; p < players.size(); ++p)
        {
            const float dx = players[p].x - at.x;
            const float dy = players[p].y - at.y;
            const float dz = players[p].z - at.z;
            if (dx * dx + dy * dy + dz * dz <= reach * reach)
                observers.Add(connections[p]);
        }
    }
};

Field& TheField()
{
    static Field* s_Field = new Field();
    return *s_Field;
}

// Both ways find the same observers for every object, and some objects have several.
bool SameObservers(Field& field, size_t& pairs)
{
    pairs = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        ConnectionSet queried;
        ConnectionSet looped;
        field.checkers[static_cast<size_t>(i)]->OnRebuildObservers(queried, false);
        field.Nearby(field.objects[static_cast<size_t>(i)], looped);
        if (queried.size() != looped.size())
            return false;
        for (const auto& connection : looped)
            if (!queried.Contains(connection.get()))
                return false;
        pairs += looped.size();
    }
    return pairs > 0;
}

// The field once both ways were found to agree; null, with the row skipped, when they do not.
Field* CheckedField(benchmark::State& state)
{
    Field& field = TheField();
    size_t pairs = 0;
    if (!SameObservers(field, pairs))
    {
        state.SkipWithError("the physics query and the distance loop disagree");
        return nullptr;
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    return &field;
}

void BM_RebuildObservers(benchmark::State& state)
{
    Field* field = CheckedField(state);
    if (field == nullptr)
        return;
    for (auto _ : state)
        for (NetworkProximityChecker* checker : field->checkers)
        {
            ConnectionSet observers;
            checker->OnRebuildObservers(observers, false);
            benchmark::DoNotOptimize(observers.size());
        }
}
BENCHMARK(BM_RebuildObservers)->Unit(benchmark::kMicrosecond);

void BM_RebuildObservers_DistanceLoop(benchmark::State& state)
{
    Field* field = CheckedField(state);
    if (field == nullptr)
        return;
    for (auto _ : state)
        for (const Vector3& at : field->objects)
        {
            ConnectionSet observers;
            field->Nearby(at, observers);
            benchmark::DoNotOptimize(observers.size());
        }
}
BENCHMARK(BM_RebuildObservers_DistanceLoop)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace NetProximityBench

int main(int argc, char** argv)
{
    // The engine's heaps and per-thread temporaries first, as the app starts them: each query keeps
    // its hits in the temporary allocator. The networked objects' world needs the canvas classes
    // too; registered with the physics world's, the world's start finds them and adds none.
    RuntimeInitialize();
    return RunPhysicsBenchmarks(argc, argv, nullptr,
                                []
                                {
                                    RegisterClass_Material();
                                    RegisterUIClasses();
                                    RegisterClass_Font();
                                });
}
