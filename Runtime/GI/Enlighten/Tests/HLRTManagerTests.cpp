// The EnlightenWorker thread group and the engine's update manager: every stage runs on the
// group's own threads, Shutdown wakes idle workers, and a solve gives the same bytes inline and
// on one or two workers, whichever order its systems, which pass light to each other, solve in.
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Threads/Thread.h"
#include "tools/gi-precompute/GIPrecompute.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace HLRTManagerTests
{
struct StageRecord
{
    std::mutex mutex;
    std::vector<pthread_t> threads;
    int onMain = 0;
};

bool RecordAndStop(void* data)
{
    auto* record = static_cast<StageRecord*>(data);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->threads.push_back(pthread_self());
    if (Thread::CurrentThreadIsMainThread())
        ++record->onMain;
    return true;
}

TEST(HLRTThreadGroup, EveryStageRunsOnceOnEachOfItsOwnThreads)
{
    for (int count : {1, 3})
    {
        HLRTThreadGroup* group = HLRTThreadGroup::Create(count);
        EXPECT_EQ(group->GetNumThreads(), count);
        group->Init();
        EXPECT_EQ(group->GetRunningThreadCount(), count);
        std::set<pthread_t> seen;
        for (int stage = 0; stage < 5; ++stage)
        {
            StageRecord record;
            std::vector<Enlighten::TaskProcessor> processors(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                processors[static_cast<size_t>(i)].stopCheck = &RecordAndStop;
                processors[static_cast<size_t>(i)].stopData = &record;
                processors[static_cast<size_t>(i)].threadIndex = i;
            }
            group->Run(processors.data(), "stage");
            // Run returned: every thread has finished its share.
            ASSERT_EQ(record.threads.size(), static_cast<size_t>(count)) << count << " threads, stage " << stage;
            EXPECT_EQ(record.onMain, 0);
            EXPECT_EQ(std::set<pthread_t>(record.threads.begin(), record.threads.end()).size(),
                      static_cast<size_t>(count));
            seen.insert(record.threads.begin(), record.threads.end());
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(count)) << "the same threads every stage";
        // The workers wait for work: Shutdown wakes each and returns once all have exited.
        group->Shutdown();
        EXPECT_EQ(group->GetRunningThreadCount(), 0);
        group->Release();
    }
}

// Output textures in plain memory, for the kit on its own.
class MemoryUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    MemoryUpdater(int width, int height) : m_Width(width), m_Pixels(static_cast<size_t>(width * height * 4), 0) {}
    void Release() override { delete this; }
    void* GetCpuAccessiblePointer(int) override { return m_Pixels.data(); }
    uint32_t GetRowPitch() const override { return static_cast<uint32_t>(m_Width * 4); }
    uint32_t GetSlicePitch() const override { return 0; }
    int GetNumMipLevels() const override { return 1; }
    void Update() override { ++updates; }
    void Update(const Enlighten::TextureSubsection&) override {}
    void UpdateOnWorkerThread() override {}
    void UpdateOnWorkerThread(const Enlighten::TextureSubsection&) override {}
    bool IsFormat(Enlighten::TextureFormat format) const override { return format == Enlighten::TextureFormat_RGBM; }
    float GetRgbmRange() const override { return 5.0f; }
    bool IsLinearColourSpace() const override { return true; }
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    int updates = 0;

private:
    int m_Width;
    std::vector<uint8_t> m_Pixels;
};

class MemoryTexture : public Enlighten::IGpuTexture
{
public:
    MemoryTexture(int width, int height) : m_Updater(new MemoryUpdater(width, height)) {}
    void Release() override
    {
        m_Updater->Release();
        delete this;
    }
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    MemoryUpdater* m_Updater;
};

class MemoryAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateRenderable(int, int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* Create(int width, int height, Enlighten::TextureFormat) override
    {
        return new MemoryTexture(width, height);
    }
    Enlighten::IGpuTexture* CreateCubeMap(int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* Create3D(int, int, int, Enlighten::TextureFormat) override { return nullptr; }
};

template<class T>
T* Read(const std::vector<uint8_t>& bytes, T* (*reader)(Geo::IGeoStream&, uint32_t))
{
    Geo::MemoryStream stream(bytes.data(), bytes.size());
    return reader(stream, Enlighten::kAllBlocks);
}

// What each of the four systems gathers from the others (by system id 1 to 4).
using Links = std::vector<gitool::SystemSpec::LinkedBounce> (*)(uint64_t id);

// Each system's clusters take a fifth of the next system's same cluster: light goes round.
std::vector<gitool::SystemSpec::LinkedBounce> RingLinks(uint64_t id)
{
    std::vector<gitool::SystemSpec::LinkedBounce> links;
    for (int c = 0; c < 8; ++c)
        links.push_back({Hash128(id % 4 + 1, 1), c, c, 0.2f});
    return links;
}
std::vector<gitool::SystemSpec::LinkedBounce> NoLinks(uint64_t)
{
    return {};
}

// Four systems of 16×16 texels in eight clusters with different normals, linked to each other
// as `links` says, two ticks; the output of each as bytes, by system id, then the output of a
// probe set of two probes that see clusters of every system. `reversed` adds the systems last
// first, so an inline solve takes them in the other order.
std::vector<std::vector<uint8_t>> SolveOnce(bool commandThread, int workers, Links links = &RingLinks,
                                            bool reversed = false)
{
    MemoryAllocator allocator;
    Enlighten::UpdateManagerProperties properties;
    properties.m_TextureAllocator = &allocator;
    properties.m_StartCommandThread = commandThread;
    properties.m_ThreadGroup = workers > 0 ? HLRTThreadGroup::Create(workers) : nullptr;
    auto* manager = new Enlighten::MultithreadCpuUpdateManager(properties);
    struct Data
    {
        Enlighten::InputWorkspace* ws;
        Enlighten::RadSystemCore* core;
    };
    std::vector<Data> data;
    std::vector<Enlighten::BaseSystem*> systems;
    for (uint64_t n = 1; n <= 4; ++n)
    {
        const uint64_t id = reversed ? 5 - n : n;
        gitool::SystemSpec spec;
        spec.inputSystemHash = Hash128(id, 1);
        spec.width = spec.height = 16;
        spec.clusters = 8;
        for (int c = 0; c < 8; ++c)
        {
            const float a = 0.7f * static_cast<float>(c) + static_cast<float>(id);
            spec.clusterNormals.insert(spec.clusterNormals.end(), {std::cos(a), std::sin(a), 0.3f});
        }
        spec.linkedBounces = links(id);
        Data d{Read(gitool::SystemFileBytes(spec, "iws.neo"), &Enlighten::ReadInputWorkspaceFromStream),
               Read(gitool::SystemFileBytes(spec, "rsc.neo"), &Enlighten::ReadRadSystemCoreFromStream)};
        data.push_back(d);
        std::string error;
        Enlighten::BaseSystem* system = manager->AllocateSystem(d.core, d.ws, nullptr, 0, error);
        EXPECT_NE(system, nullptr) << error;
        EXPECT_TRUE(manager->EnqueueAddSystem(system));
        systems.push_back(system);
    }
    gitool::ProbeSetSpec probeSpec;
    probeSpec.hash = Hash128(70, 7);
    probeSpec.positions.assign(2, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    for (uint64_t id = 1; id <= 4; ++id)
        for (int c = 0; c < 8; c += 3)
            probeSpec.clusterWeights.push_back({Hash128(id, 1), static_cast<int>(id % 2), c,
                                                {0.1f * static_cast<float>(c + 1), 0.05f, -0.02f * static_cast<float>(id), 0.01f}});
    Enlighten::RadProbeSetCore* probeCore =
        Read(gitool::ProbeSetFileBytes(probeSpec, "rpc.neo"), &Enlighten::ReadRadProbeSetCoreFromStream);
    std::vector<float> probeOutput(2 * 12, 0.0f);
    Enlighten::ProbeOutput probeTarget;
    probeTarget.base = probeOutput.data();
    probeTarget.capacity = 2;
    Enlighten::BaseProbeSet* probes = manager->AllocateProbeSet(probeCore, false, nullptr, 0, 1, probeTarget);
    EXPECT_NE(probes, nullptr);
    EXPECT_TRUE(probes != nullptr && manager->EnqueueAddProbeSet(probes));
    std::vector<float> texels(8 * 8 * 6 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<float>((i * 7919) % 97) / 50.0f;
    manager->EnqueueUpdateEmissiveEnvironment(Geo::GeoGuid(), 8, texels.data());
    // A light whose bounce reaches the texels on the second tick.
    Enlighten::KitLight light;
    light.type = Enlighten::LIGHT_TYPE_DIRECTIONAL;
    light.guid = Geo::GeoGuid::Create(9, 9);
    const float direction[4] = {-0.6f, -0.8f, 0.0f, 0.0f}, colour[4] = {2.0f, 1.0f, 0.5f, 1.0f};
    std::copy(direction, direction + 4, light.directional.direction);
    std::copy(colour, colour + 4, light.directional.colour);
    manager->EnqueueUpdateLight(light);
    manager->EnqueueSetAllUpdateCounters(2);
    for (int tick = 0; tick < 2; ++tick)
    {
        manager->Update();
        manager->FinishTick();
    }
    std::vector<std::vector<uint8_t>> out;
    for (Enlighten::BaseSystem* system : systems)
    {
        auto* cpu = static_cast<Enlighten::CpuSystem*>(system);
        auto* updater = static_cast<MemoryUpdater*>(cpu->GetOutputTexture(0)->GetUpdater());
        EXPECT_EQ(updater->updates, 2) << "updated once after each publish";
        EXPECT_EQ(cpu->GetUpdateCounter(), 0) << "counted down by the published ticks";
        out.push_back(updater->Pixels());
    }
    if (reversed)
        std::reverse(out.begin(), out.end());
    const auto* probeBytes = reinterpret_cast<const uint8_t*>(probeOutput.data());
    out.emplace_back(probeBytes, probeBytes + probeOutput.size() * sizeof(float));
    delete manager;
    Enlighten::FreeRadProbeSetCore(probeCore);
    for (Data& d : data)
    {
        Enlighten::FreeInputWorkspace(d.ws);
        Enlighten::FreeRadSystemCore(d.core);
    }
    return out;
}

TEST(HLRTManager, ASolveGivesTheSameBytesInlineAndOnOneOrTwoWorkers)
{
    const std::vector<std::vector<uint8_t>> inline_ = SolveOnce(false, 0);
    ASSERT_EQ(inline_.size(), 5u);
    EXPECT_NE(inline_[0], inline_[1]) << "systems differ, so the comparison means something";
    EXPECT_NE(inline_[4], std::vector<uint8_t>(inline_[4].size(), 0)) << "the probes took the systems' light";
    EXPECT_EQ(SolveOnce(true, 1), inline_);
    EXPECT_EQ(SolveOnce(true, 2), inline_);
    EXPECT_EQ(SolveOnce(false, 2), inline_);
    EXPECT_NE(SolveOnce(false, 0, &NoLinks), inline_) << "the other systems' light arrives";
    EXPECT_EQ(SolveOnce(false, 0, &RingLinks, true), inline_)
        << "each system gathers the others' light as it was when the tick began, in any order";
}

// A system gathers only from sources that are loaded and hold the clusters its form factors
// name: one linked to a system that is not there, or to clusters past a source's last, solves as
// if it had no links.
TEST(HLRTManager, FormFactorsFromAMissingSystemOrPastASourcesClustersPassNothing)
{
    const std::vector<std::vector<uint8_t>> unlinked = SolveOnce(false, 0, &NoLinks);
    const Links missing = [](uint64_t id)
    {
        return std::vector<gitool::SystemSpec::LinkedBounce>{{Hash128(id + 40, 1), 0, 0, 0.5f}};
    };
    EXPECT_EQ(SolveOnce(false, 0, missing), unlinked);
    const Links pastTheEnd = [](uint64_t id)
    {
        return std::vector<gitool::SystemSpec::LinkedBounce>{{Hash128(id % 4 + 1, 1), 8, 0, 0.5f}};
    };
    EXPECT_EQ(SolveOnce(false, 2, pastTheEnd), unlinked);
    // The last cluster a 32-bit index can name: a count of it does not wrap to none.
    const Links lastIndex = [](uint64_t id)
    {
        return std::vector<gitool::SystemSpec::LinkedBounce>{{Hash128(id % 4 + 1, 1), -1, 0, 0.5f}};
    };
    EXPECT_EQ(SolveOnce(false, 0, lastIndex), unlinked);
}

// A linked form factor into a cluster the system does not have, or from one of its own past
// its last, is refused when the system is made, as an own form factor is.
TEST(HLRTManager, ALinkedFormFactorNamingAMissingClusterOfItsOwnSystemIsRefused)
{
    struct Case
    {
        const char* name;
        gitool::SystemSpec::LinkedBounce link;
    } cases[] = {
        {"into a cluster past the last", {Hash128(2, 1), 0, 8, 0.5f}},
        {"from an own cluster past the last", {Hash128(1, 1), 8, 0, 0.5f}},
        {"from a zero source, the system itself", {Hash128(), 8, 0, 0.5f}},
    };
    for (const Case& c : cases)
    {
        Enlighten::UpdateManagerProperties properties;
        properties.m_StartCommandThread = false;
        Enlighten::MultithreadCpuUpdateManager manager(properties);
        gitool::SystemSpec spec;
        spec.inputSystemHash = Hash128(1, 1);
        spec.clusters = 8;
        spec.linkedBounces = {c.link};
        Enlighten::InputWorkspace* ws =
            Read(gitool::SystemFileBytes(spec, "iws.neo"), &Enlighten::ReadInputWorkspaceFromStream);
        Enlighten::RadSystemCore* core =
            Read(gitool::SystemFileBytes(spec, "rsc.neo"), &Enlighten::ReadRadSystemCoreFromStream);
        ASSERT_NE(ws, nullptr);
        ASSERT_NE(core, nullptr);
        std::string error;
        EXPECT_EQ(manager.AllocateSystem(core, ws, nullptr, 0, error), nullptr) << c.name;
        EXPECT_EQ(error, "a form factor names a missing cluster") << c.name;
        Enlighten::FreeInputWorkspace(ws);
        Enlighten::FreeRadSystemCore(core);
    }
}

TEST(HLRTManager, EverySystemItAllocatesIsAnAtlasedSystemAndItWantsVisibility)
{
    Enlighten::UpdateManagerProperties properties;
    properties.m_StartCommandThread = false;
    HLRTManager* manager = HLRTManager::Create(properties);
    EXPECT_TRUE(manager->RequiresVisibilityDataOnCpu());
    gitool::SystemSpec spec;
    spec.inputSystemHash = Hash128(3, 3);
    Enlighten::InputWorkspace* ws =
        Read(gitool::SystemFileBytes(spec, "iws.neo"), &Enlighten::ReadInputWorkspaceFromStream);
    Enlighten::RadSystemCore* core =
        Read(gitool::SystemFileBytes(spec, "rsc.neo"), &Enlighten::ReadRadSystemCoreFromStream);
    std::string error;
    EXPECT_EQ(manager->AllocateSystem(core, ws, nullptr, 0, error), nullptr) << "no visibility";
    const std::vector<uint8_t> visBytes = gitool::SystemFileBytes(spec, "vis");
    Enlighten::PrecomputedVisibilityData* vis = Enlighten::CreatePrecomputedVisibilityData(1);
    vis->Bytes()[0] = visBytes[4];
    Enlighten::BaseSystem* system = manager->AllocateSystem(core, ws, vis, 0, error);
    ASSERT_NE(system, nullptr) << error;
    EXPECT_NE(dynamic_cast<AtlasedSystem*>(system), nullptr);
    EXPECT_TRUE(manager->EnqueueAddSystem(system));
    manager->Release();
    Enlighten::FreeInputWorkspace(ws);
    Enlighten::FreeRadSystemCore(core);
    Enlighten::FreePrecomputedVisibilityData(vis);
}
} // namespace HLRTManagerTests
