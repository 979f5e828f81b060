// Realtime GI: reading a GI file in 16-byte elements through the page-cached stream against
// fread of the same elements (and one pread of the whole file, the floor); a solve tick of 64
// systems of 4,096 texels on one worker (and two) against a plain loop doing the same cluster
// lookup and RGBM encode; 100,000 commands through the kit's command thread against a
// mutex-guarded std::deque drained by one thread.
#include "Platform/GI/UpdateManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/OrvaneGeoStream.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "tools/gi-precompute/GIPrecompute.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// 1 MiB, which makes 65,536 elements of 16 bytes.
constexpr size_t kFileBytes = 1u << 20;
const char* const kBenchFile = "/tmp/orvane-bench-gi-stream.bin";

// Each file benchmark calls this before its loop, and the static flag makes the first call do the
// work for all. The file is therefore there whichever benchmark a filter selects.
void EnsureFile()
{
    static bool written = false;
    if (written)
        return;
    std::vector<uint8_t> bytes(kFileBytes);
    // The multiplier is odd, so the low byte runs through all 256 values before it repeats.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 131u);
    FILE* file = std::fopen(kBenchFile, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // Mounting is skipped if something else has already mounted the file system. The stream
    // benchmark opens its file through it, while the other two use the C library and POSIX calls.
    if (!FileSystemIsMounted())
        FileSystem::Start();
    written = true;
}

void StreamRead(benchmark::State& state)
{
    EnsureFile();
    uint8_t element[16];
    for (auto _ : state)
    {
        // Opening and closing the file are inside the timed loop here, as in the fread and pread
        // versions, so the three times cover the same steps.
        FileAccessor accessor;
        accessor.Open(kBenchFile, kFilePermissionRead);
        OrvaneGeoStream stream(accessor);
        uint32_t sum = 0;
        for (size_t i = 0; i < kFileBytes / 16; ++i)
        {
            stream.Read(element, 16, 1);
            // One byte of each element goes into the sum, so that the loop uses what it reads.
            sum += element[3];
        }
        benchmark::DoNotOptimize(sum);
        accessor.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(StreamRead)->Name("gi_runtime/stream_1MiB_16B_elements");

void FreadBaseline(benchmark::State& state)
{
    EnsureFile();
    uint8_t element[16];
    for (auto _ : state)
    {
        FILE* file = std::fopen(kBenchFile, "rb");
        uint32_t sum = 0;
        for (size_t i = 0; i < kFileBytes / 16; ++i)
        {
            // Asks for one element of 16 bytes, so the return value is 1 only for a complete
            // element; a short read ends the loop.
            if (std::fread(element, 16, 1, file) != 1)
                break;
            sum += element[3];
        }
        benchmark::DoNotOptimize(sum);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(FreadBaseline)->Name("gi_runtime/fread_1MiB_16B_elements");

void PreadFloor(benchmark::State& state)
{
    EnsureFile();
    // Allocated and zeroed ahead of the loop, so an iteration consists of open, one read at offset
    // 0 and close.
    std::vector<uint8_t> buffer(kFileBytes);
    for (auto _ : state)
    {
        const int fd = open(kBenchFile, O_RDONLY);
        benchmark::DoNotOptimize(pread(fd, buffer.data(), buffer.size(), 0));
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(PreadFloor)->Name("gi_runtime/pread_1MiB_once");

// ---- The solve tick ----

constexpr int kSystems = 64;
// 64 x 64 gives the 4,096 texels of a system. BenchSystem, the texture memory and the plain
// baseline all take their size from here.
constexpr int kSide = 64;
constexpr int kClusters = 4;

// Stands in for a GPU texture with plain memory. The update calls do nothing, as there is no
// device to send the pixels to.
class BenchUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    BenchUpdater() : m_Pixels(kSide * kSide * 4) {}
    // The object deletes itself, so it must have been created with new, as BenchTexture does.
    void Release() override { delete this; }
    void* GetCpuAccessiblePointer(int) override { return m_Pixels.data(); }
    uint32_t GetRowPitch() const override { return kSide * 4; }
    uint32_t GetSlicePitch() const override { return 0; }
    int GetNumMipLevels() const override { return 1; }
    void Update() override {}
    void Update(const Enlighten::TextureSubsection&) override {}
    void UpdateOnWorkerThread() override {}
    void UpdateOnWorkerThread(const Enlighten::TextureSubsection&) override {}
    bool IsFormat(Enlighten::TextureFormat) const override { return true; }
    // The range and the linear colour space must match the 5.0f and true passed to EncodeRGBM in
    // PlainTickBaseline, or the two ticks would encode differently.
    float GetRgbmRange() const override { return 5.0f; }
    bool IsLinearColourSpace() const override { return true; }

private:
    std::vector<uint8_t> m_Pixels;
};

class BenchTexture : public Enlighten::IGpuTexture
{
public:
    void Release() override
    {
        // The updater goes first, since m_Updater cannot be read once the object is deleted. There
        // is no destructor that would free it, so a texture has to be given up through Release.
        m_Updater->Release();
        delete this;
    }
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    BenchUpdater* m_Updater = new BenchUpdater();
};

class BenchAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateRenderable(int, int, Enlighten::TextureFormat) override { return nullptr; }
    // The requested size is ignored: each texture gets 64 x 64 texels of 4 bytes. A system larger
    // than kSide would not fit in it.
    Enlighten::IGpuTexture* Create(int, int, Enlighten::TextureFormat) override { return new BenchTexture(); }
    Enlighten::IGpuTexture* CreateCubeMap(int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* Create3D(int, int, int, Enlighten::TextureFormat) override { return nullptr; }
};

gitool::SystemSpec BenchSystem(int id)
{
    gitool::SystemSpec spec;
    // Adding 1 gives each system its own hash, with a first half that is never zero.
    spec.inputSystemHash = Hash128(static_cast<uint64_t>(id) + 1, 9);
    spec.width = spec.height = kSide;
    spec.clusters = kClusters;
    // Three floats per cluster, not of unit length. Cluster 3 of system 0 gets (0.9, 1, 0), whose
    // length is about 1.345.
    for (int c = 0; c < kClusters; ++c)
        spec.clusterNormals.insert(spec.clusterNormals.end(), {0.3f * c, 1.0f, 0.1f * id});
    return spec;
}

// Runs either reader over bytes in memory. Both callers pass a temporary vector that is gone after
// the statement, so the returned object must not keep pointers into it.
template<class T>
T* ReadBytes(const std::vector<uint8_t>& bytes, T* (*reader)(Geo::IGeoStream&, uint32_t))
{
    Geo::MemoryStream stream(bytes.data(), bytes.size());
    return reader(stream, Enlighten::kAllBlocks);
}

std::vector<float> BenchEnvironment()
{
    // Six faces of 8 x 8 texels with 4 channels, 1,536 floats. The values cycle from 0 to 1.2, and
    // as 13 is not a multiple of 4 the cycle shifts against the channels, so neighbouring texels
    // differ.
    std::vector<float> texels(8 * 8 * 6 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<float>(i % 13) / 10.0f;
    return texels;
}

void SolveTick(benchmark::State& state)
{
    BenchAllocator allocator;
    Enlighten::UpdateManagerProperties properties;
    properties.m_TextureAllocator = &allocator;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(static_cast<int>(state.range(0)));
    // Created with new so that it can be destroyed at a chosen point, before the workspaces and
    // cores its systems were made from. The allocator is a local declared earlier and outlives it.
    auto* manager = new Enlighten::MultithreadCpuUpdateManager(properties);
    std::vector<Enlighten::InputWorkspace*> workspaces;
    std::vector<Enlighten::RadSystemCore*> cores;
    for (int s = 0; s < kSystems; ++s)
    {
        const gitool::SystemSpec spec = BenchSystem(s);
        workspaces.push_back(
            ReadBytes(gitool::SystemFileBytes(spec, "iws.neo"), &Enlighten::ReadInputWorkspaceFromStream));
        cores.push_back(ReadBytes(gitool::SystemFileBytes(spec, "rsc.neo"), &Enlighten::ReadRadSystemCoreFromStream));
        manager->EnqueueAddSystem(manager->AllocateSystem(cores.back(), workspaces.back(), nullptr, 0));
    }
    const std::vector<float> environment = BenchEnvironment();
    manager->EnqueueUpdateEmissiveEnvironment(Geo::GeoGuid(), 8, environment.data());
    // Flushes the queued systems and the environment before the loop, so that the ticks do not
    // carry the setup.
    manager->FlushCommands();
    for (auto _ : state)
    {
        manager->Update();
        manager->FinishTick();
    }
    // The manager goes before the data handed to its systems; freeing the workspaces or cores
    // first would leave it holding pointers to freed memory.
    delete manager;
    for (auto* ws : workspaces)
        Enlighten::FreeInputWorkspace(ws);
    for (auto* core : cores)
        Enlighten::FreeRadSystemCore(core);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSystems * kSide * kSide);
}
// The argument is the number of workers. Real time is used because the CPU time of the calling
// thread would leave out what the workers do.
BENCHMARK(SolveTick)->Name("gi_runtime/tick_64x4096_workers")->Arg(1)->Arg(2)->UseRealTime();

// The same work without the kit: per system the clusters' light from the environment, then per
// texel the weighted lookup, the RGBM encode and the copy into the output.
void PlainTickBaseline(benchmark::State& state)
{
    Enlighten::EmissiveEnvironment environment;
    environment.resolution = 8;
    environment.texels = BenchEnvironment();
    std::vector<std::vector<Enlighten::TexelWeights>> weights(kSystems);
    std::vector<std::vector<float>> normals(kSystems);
    for (int s = 0; s < kSystems; ++s)
    {
        const gitool::SystemSpec spec = BenchSystem(s);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                weights[s].push_back(
                    Enlighten::TexelWeights{{static_cast<uint32_t>(x * kClusters / kSide), 0u}, {1.0f, 0.0f}});
        normals[s] = spec.clusterNormals;
        for (int c = 0; c < kClusters; ++c)
        {
            // BenchSystem leaves the normals unnormalised, so they are brought to unit length
            // here, once and outside the timing. For (0.9, 1, 0) the result is about (0.669,
            // 0.743, 0).
            float* n = &normals[s][static_cast<size_t>(c * 3)];
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            n[0] /= l;
            n[1] /= l;
            n[2] /= l;
        }
    }
    std::vector<std::vector<uint8_t>> solution(kSystems, std::vector<uint8_t>(kSide * kSide * 4));
    std::vector<std::vector<uint8_t>> output(kSystems, std::vector<uint8_t>(kSide * kSide * 4));
    for (auto _ : state)
    {
        for (int s = 0; s < kSystems; ++s)
        {
            // Red, green and blue for each of the four clusters, so cluster 2 starts at light[6].
            float light[kClusters * 3];
            for (int c = 0; c < kClusters; ++c)
                Enlighten::EnvironmentIrradiance(&environment, &normals[s][static_cast<size_t>(c * 3)], &light[c * 3]);
            uint8_t* out = solution[s].data();
            for (const Enlighten::TexelWeights& w : weights[s])
            {
                float rgb[3] = {0.0f, 0.0f, 0.0f};
                for (int k = 0; k < 2; ++k)
                    if (w.weight[k] != 0.0f)
                        for (int c = 0; c < 3; ++c)
                            rgb[c] += w.weight[k] * light[w.cluster[k] * 3 + c];
                Enlighten::EncodeRGBM(rgb, 5.0f, true, out);
                // The weights were stored row by row, so stepping 4 bytes per entry fills the
                // image in the same order.
                out += 4;
            }
            std::memcpy(output[s].data(), solution[s].data(), solution[s].size());
        }
        benchmark::DoNotOptimize(output[0].data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSystems * kSide * kSide);
}
BENCHMARK(PlainTickBaseline)->Name("gi_runtime/plain_loop_64x4096");

// ---- Commands ----

constexpr int kCommands = 100000;

class CountCommand : public Enlighten::Command
{
public:
    explicit CountCommand(int* counter) : m_Counter(counter) {}
    // The method is const, but it changes the int behind the pointer and not the command. The
    // counter must outlive the execution of the command.
    void Execute(Enlighten::MultithreadCpuWorkerCommon&) const override { ++*m_Counter; }
    const char* GetName() const override { return "Count"; }

private:
    int* m_Counter;
};

void KitCommands(benchmark::State& state)
{
    // The properties keep their defaults, as this benchmark adds no systems and runs no ticks.
    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuUpdateManager manager(properties);
    int counter = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCommands; ++i)
            manager.EnqueueCommand(CountCommand(&counter));
        // Each iteration ends with a flush, so its time includes running the commands and not only
        // queuing them.
        manager.FlushCommands();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCommands);
}
BENCHMARK(KitCommands)->Name("gi_runtime/commands_100k_kit")->UseRealTime();

// One thread drains a deque of command objects under a mutex; the producer waits for it.
void DequeBaseline(benchmark::State& state)
{
    struct Item
    {
        int* counter;
    };
    // The mutex, the conditions, the queue and the flag are declared before the thread, because
    // its lambda captures them by reference and may run at once.
    std::mutex mutex;
    std::condition_variable work, drained;
    std::deque<Item> queue;
    bool quit = false;
    std::thread consumer(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;)
            {
                work.wait(lock, [&] { return quit || !queue.empty(); });
                // The flag alone does not stop the thread: items still queued are run first, and
                // it returns only when the queue is empty.
                if (queue.empty() && quit)
                    return;
                while (!queue.empty())
                {
                    Item item = queue.front();
                    queue.pop_front();
                    // The lock is released while the item runs, so the producer can push in the
                    // meantime. The item was copied out before that, as a reference into the deque
                    // would not survive the pop.
                    lock.unlock();
                    ++*item.counter;
                    lock.lock();
                }
                // Sent with the lock held and the queue empty. The producer tests the queue again
                // under the mutex, so a notification that comes before it starts to wait does no
                // harm.
                drained.notify_all();
            }
        });
    int counter = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCommands; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(Item{&counter});
            }
            // Notifies after the inner scope has released the mutex, so the woken thread need not
            // wait for it. One notification is enough, as there is a single consumer.
            work.notify_one();
        }
        std::unique_lock<std::mutex> lock(mutex);
        drained.wait(lock, [&] { return queue.empty(); });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the change cannot fall between the consumer's test of the flag
        // and its going to sleep, where the notification would be lost.
        quit = true;
    }
    work.notify_one();
    // Must come before the locals go out of scope: the thread uses them by reference, and
    // destroying a std::thread that is still joinable ends the program. After the join the counter
    // holds every increment.
    consumer.join();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCommands);
}
BENCHMARK(DequeBaseline)->Name("gi_runtime/commands_100k_deque")->UseRealTime();
} // namespace
