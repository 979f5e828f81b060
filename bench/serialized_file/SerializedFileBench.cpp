// A stored file of 100,000 small objects loaded and integrated by the persistent manager,
// against the streamed binary read of the same object bytes into objects that already exist
// (the floor), and that read into objects made new and entered in a table by ID (the floor with
// the steps a load cannot skip). The split benchmarks show where the rest goes: reading into the
// activation queue (with production), integration (registry and awake), production alone.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "bench/common/BenchSmoke.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
class BenchSmallThing : public Object
{
    ORVANE_DECLARE_OBJECT(BenchSmallThing, Object, 321, "BenchSmallThing")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    BenchSmallThing(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Align();
    }
    int m_ID = 0;
    Vector3f m_Position;
    bool m_Enabled = false;
    uint16_t m_Layer = 0;
};
ORVANE_IMPLEMENT_OBJECT(BenchSmallThing, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BenchSmallThing)

// The smoke run stores 2,000: writing and loading 100,000 under the sanitizers is most of its time.
const int kObjectCount = BenchSmoke::Size(100000, 2000);
const char* const kBenchPath = "bench-small-objects";

struct BenchWorld
{
    BenchWorld()
    {
        InitializeObjectModel(
            [] { RegisterInitializeClassCallback(321, &BenchSmallThing::RegisterClass, nullptr, nullptr, nullptr); });
        FileSystem::Start();
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        SerializedFileDescription description;
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchSmallThing thing(kMemBaseObject, kCreateObjectDefault);
            thing.m_ID = i;
            thing.m_Position = Vector3f(float(i), 1.0f, 2.0f);
            thing.m_Layer = uint16_t(i);
            AddSerializedFileObject(description, thing, i + 1);
        }
        const std::vector<uint8_t> bytes = WriteSerializedFile(description);
        path = "/tmp/orvane-bench-serialized-" + std::to_string(getpid());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        GetPersistentManager().SetPathRemap(kBenchPath, path);
        for (int i = 0; i < kObjectCount; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(kBenchPath, i + 1));
        // The same object bytes, back to back as in the file's data, for the floor.
        for (const SerializedFileWriterObject& object : description.objects)
        {
            while (objectBytes.size() % 4)
                objectBytes.push_back(0);
            starts.push_back(objectBytes.size());
            objectBytes.insert(objectBytes.end(), object.bytes.begin(), object.bytes.end());
        }
        sizes.assign(description.objects.size(), description.objects[0].bytes.size());
    }
    ~BenchWorld() { std::remove(path.c_str()); }

    void UnloadAll()
    {
        for (int id : ids)
            UnloadObject(Object::IDToPointer(id));
        GetPersistentManager().UnloadStream(kBenchPath);
    }

    std::string path;
    std::vector<int> ids;
    dynamic_array<uint8_t> objectBytes;
    std::vector<size_t> starts, sizes;
};

BenchWorld& World()
{
    static BenchWorld s_World;
    return s_World;
}

// One object for each stored one, made as a load makes them, for the rows that read into
// objects that exist.
std::vector<BenchSmallThing*> MakeExistingObjects()
{
    std::vector<BenchSmallThing*> objects;
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects.push_back(new BenchSmallThing(kMemBaseObject, kCreateObjectFromNonMainThread));
        Object::CalculateCachedClassID(objects.back());
    }
    return objects;
}

void BM_LoadAndIntegrate(benchmark::State& state)
{
    BenchWorld& world = World();
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(kBenchPath);
        state.PauseTiming();
        world.UnloadAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_LoadAndIntegrate)->Unit(benchmark::kMillisecond);

void BM_ReadIntoActivationQueue(benchmark::State& state)
{
    BenchWorld& world = World();
    for (auto _ : state)
    {
        LoadProgress progress;
        GetPersistentManager().LoadFileCompletelyThreaded(kBenchPath, nullptr, nullptr, -1, false, progress);
        state.PauseTiming();
        GetPersistentManager().IntegrateAllThreadedObjects();
        world.UnloadAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_ReadIntoActivationQueue)->Unit(benchmark::kMillisecond);

void BM_IntegrateOnly(benchmark::State& state)
{
    BenchWorld& world = World();
    for (auto _ : state)
    {
        state.PauseTiming();
        LoadProgress progress;
        GetPersistentManager().LoadFileCompletelyThreaded(kBenchPath, nullptr, nullptr, -1, false, progress);
        state.ResumeTiming();
        GetPersistentManager().IntegrateAllThreadedObjects();
        state.PauseTiming();
        world.UnloadAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_IntegrateOnly)->Unit(benchmark::kMillisecond);

void BM_ProduceOnly(benchmark::State& state)
{
    World();
    std::vector<Object*> made(kObjectCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
            made[size_t(i)] = Object::Produce(321, 2 * i + 2, kMemBaseObject, kCreateObjectFromNonMainThread);
        state.PauseTiming();
        for (Object* object : made)
            delete_object_internal_step2(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_ProduceOnly)->Unit(benchmark::kMillisecond);

// The file reader alone: every object read by its local ID into an object that exists.
void BM_SerializedFileReadIntoExistingObjects(benchmark::State& state)
{
    BenchWorld& world = World();
    std::vector<BenchSmallThing*> objects = MakeExistingObjects();
    SerializedFile* file = new SerializedFile();
    file->InitializeRead(world.path, ResourceImageGroup(), PersistentManager::kCacheBlockSize, 2, 0);
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            const TypeTree* tree = nullptr;
            bool safe = false;
            file->ReadObject(i + 1, 1, true, &tree, &safe, *objects[size_t(i)]);
        }
        benchmark::DoNotOptimize(objects.back()->m_ID);
    }
    file->Release();
    for (BenchSmallThing* object : objects)
        delete object;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_SerializedFileReadIntoExistingObjects)->Unit(benchmark::kMillisecond);

// Every stored object's bytes read into an object that exists, each through a reader of its own
// that read(object, start, size) makes and runs.
template<class Read>
void ReadIntoExistingObjects(benchmark::State& state, Read read)
{
    BenchWorld& world = World();
    std::vector<BenchSmallThing*> objects = MakeExistingObjects();
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
            read(*objects[size_t(i)], world.starts[size_t(i)], world.sizes[size_t(i)]);
        benchmark::DoNotOptimize(objects.back()->m_ID);
    }
    for (BenchSmallThing* object : objects)
        delete object;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// The floor: the streamed read of each object's bytes into an object that exists.
void BM_StreamedReadIntoExistingObjects(benchmark::State& state)
{
    MemoryCacheReader cacher(World().objectBytes);
    ReadIntoExistingObjects(state,
                            [&](BenchSmallThing& object, size_t start, size_t size)
                            {
                                StreamedBinaryRead<false> reader(kReadWriteFromSerializedFile);
                                reader.GetCachedReader().InitRead(cacher, start, size);
                                object.VirtualRedirectTransfer(reader);
                                reader.GetCachedReader().End();
                            });
}
BENCHMARK(BM_StreamedReadIntoExistingObjects)->Unit(benchmark::kMillisecond);

// The checked read (a stored layout that differs from the class's) of the same bytes into
// objects that exist, against the class's own stored tree: every object looks its fields up by
// name in the tree. Beside the streamed floor above.
void BM_CheckedReadIntoExistingObjects(benchmark::State& state)
{
    TypeTree tree;
    BenchSmallThing layout(kMemBaseObject, kCreateObjectFromNonMainThread);
    Object::CalculateCachedClassID(&layout);
    GenerateTypeTree(layout, tree, kReadWriteFromSerializedFile);
    MemoryCacheReader cacher(World().objectBytes);
    ReadIntoExistingObjects(state,
                            [&](BenchSmallThing& object, size_t start, size_t size)
                            {
                                SafeBinaryRead reader;
                                reader.Init(tree.Root(), int64_t(start), int64_t(size), kReadWriteFromSerializedFile)
                                    .InitRead(cacher, start, size);
                                object.VirtualRedirectTransfer(reader);
                                reader.GetCachedReader().End();
                            });
}
BENCHMARK(BM_CheckedReadIntoExistingObjects)->Unit(benchmark::kMillisecond);

// The floor with the steps a load cannot skip: each object made new, read from its bytes and
// entered in a table by its ID (what the load's production, read and registration do, without
// the file's own reading, the activation queue or awake).
void BM_StreamedReadIntoNewObjects(benchmark::State& state)
{
    BenchWorld& world = World();
    std::vector<BenchSmallThing*> objects(kObjectCount);
    std::unordered_map<int, Object*> byID;
    MemoryCacheReader cacher(world.objectBytes);
    for (auto _ : state)
    {
        byID.reserve(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchSmallThing* object = new BenchSmallThing(kMemBaseObject, kCreateObjectFromNonMainThread);
            StreamedBinaryRead<false> reader(kReadWriteFromSerializedFile);
            reader.GetCachedReader().InitRead(cacher, world.starts[size_t(i)], world.sizes[size_t(i)]);
            object->VirtualRedirectTransfer(reader);
            reader.GetCachedReader().End();
            byID.emplace(2 * i + 2, object);
            objects[size_t(i)] = object;
        }
        benchmark::DoNotOptimize(objects.back()->m_ID);
        state.PauseTiming();
        for (BenchSmallThing* object : objects)
            delete object;
        byID = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_StreamedReadIntoNewObjects)->Unit(benchmark::kMillisecond);
} // namespace
