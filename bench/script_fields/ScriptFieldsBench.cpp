// Streamed write and read of 10,000 script objects (8 scalar fields and a list of 16
// floats) through the class's cached command queues, against a native class of the same
// layout through its own Transfer. The writes go into storage sized before the timed loop, for
// both alike, so that the rows time the write and not the heap.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// Streams the same eight scalars and one float list through two routes, TransferScriptingObject
// with a class's cache and a native Transfer template. ScriptSetup builds the managed class, its
// cache and the objects once for both script rows, while the native rows make their own vector.
// Writes go through WriteBuffer, which reuses its storage, and reads consume bytes written before
// the loop. One iteration covers all kObjects objects, so 1 ms in a row means 100 ns per object.
constexpr int kObjects = 10000;
constexpr int kFloats = 16;

struct NativeObject
{
    DECLARE_SERIALIZE_NO_PPTR(NativeObject)
    int m_A = 1, m_B = 2, m_C = 3, m_D = 4;
    float m_E = 5, m_F = 6, m_G = 7, m_H = 8;
    std::vector<float> m_List = std::vector<float>(kFloats, 1.0f);
};

// The order of these lines is the order of the fields in the stream, and it matches the order in
// which ScriptSetup adds the script fields. The values come to 8 * 4 + 16 * 4 = 96 bytes per
// object, not counting what the stream adds for the list.
template<class TransferFunction>
void NativeObject::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_A);
    TRANSFER(m_B);
    TRANSFER(m_C);
    TRANSFER(m_D);
    TRANSFER(m_E);
    TRANSFER(m_F);
    TRANSFER(m_G);
    TRANSFER(m_H);
    TRANSFER(m_List);
}

// The C++ view of the managed instances. ScriptSetup describes its members to the runtime by name,
// type and offset, so a member added or renamed here needs the matching change there to be
// streamed.
struct ScriptObject : OrvaneEngine::MonoBehaviour
{
    int32_t m_A = 1, m_B = 2, m_C = 3, m_D = 4;
    float m_E = 5, m_F = 6, m_G = 7, m_H = 8;
    ScriptRef<System::Collections::Generic::ListBase> m_List;
};

struct ScriptSetup
{
    MonoClass* klass = nullptr;
    MonoScriptCache* cache = nullptr;
    std::vector<ScriptRef<ScriptObject>> objects;

    // Registers the engine assembly first, since the parent class is looked up in its image, then
    // describes the class, builds its cache and creates the objects.
    ScriptSetup()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
        MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
        MonoClass* single = mono_class_from_name(mono_get_corlib(), "System", "Single");
        ManagedClassBuilder builder(image, "Bench", "ScriptObject");
        builder.Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour")).CppType<ScriptObject>();
        const char* intNames[] = {"m_A", "m_B", "m_C", "m_D"};
        const char* floatNames[] = {"m_E", "m_F", "m_G", "m_H"};
        // Names and offsets are paired by position: entry 2 joins "m_C" with the offset of m_C.
        // Reordering only one of the arrays would stream a member under another's name.
        const int intOffsets[] = {
            ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_A), ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_B),
            ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_C), ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_D)};
        const int floatOffsets[] = {
            ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_E), ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_F),
            ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_G), ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_H)};
        for (int i = 0; i < 4; ++i)
            builder.AddField({intNames[i], MONO_TYPE_I4, int32, intOffsets[i]});
        for (int i = 0; i < 4; ++i)
            builder.AddField({floatNames[i], MONO_TYPE_R4, single, floatOffsets[i]});
        MonoClass* list = mono_orvane_generic_list_class(single);
        builder.AddField({"m_List", MONO_TYPE_GENERICINST, list, ORVANE_SCRIPT_FIELD_OFFSET(ScriptObject, m_List)});
        // Taken from the builder after the last AddField, so the cache made below is given the
        // class with its nine fields described.
        klass = builder;
        FillCoreScriptingClasses();
        cache = new MonoScriptCache(1, klass);
        for (int i = 0; i < kObjects; ++i)
        {
            ScriptRef<ScriptObject> object(static_cast<ScriptObject*>(mono_object_new(mono_domain_get(), klass)));
            object->m_List =
                static_cast<System::Collections::Generic::ListBase*>(mono_object_new(mono_domain_get(), list));
            // The list's array and size are set directly instead of by adding elements. The size
            // must not exceed the array's length, and it equals kFloats so that script and native
            // lists are equally long.
            object->m_List->_items = mono_array_new(mono_domain_get(), single, kFloats);
            object->m_List->_size = kFloats;
            objects.push_back(object);
        }
        // Collects once the objects are built, outside the timed loops.
        mono_gc_collect(0);
    }
};

// Created on first use and not deleted, so no destructor releases the script references during the
// statics' teardown at exit.
ScriptSetup& Setup()
{
    static ScriptSetup* setup = new ScriptSetup();
    return *setup;
}

// The cacher is declared before the writer, so it outlives the writer that refers to it.
// CompleteWriting has to come after the last transfer, because it finishes the output and trims
// the array to the written size.
template<class Each>
void WriteInto(dynamic_array<uint8_t>& bytes, Each each)
{
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    each(writer);
    cache.CompleteWriting();
}

template<class Each>
dynamic_array<uint8_t> WriteAll(Each each)
{
    dynamic_array<uint8_t> bytes;
    WriteInto(bytes, each);
    return bytes;
}

// The memory writer grows its array block by block and shrinks it to the written size when
// it completes, so a fresh array per iteration would time the heap growing it and its pages
// faulting in rather than the write. The rows write into storage sized once, before the timed
// loop: the array refers to it without owning it, so completing keeps it in place.
class WriteBuffer
{
public:
    // Writes twice before any timing: once into an array of its own to learn the size, then into
    // the storage.
    template<class Each>
    explicit WriteBuffer(Each each)
    {
        m_Written = WriteAll(each).size();
        const size_t block = MemoryCacheWriter::kCacheSize;
        // Rounds up to whole blocks with room to spare. If a block were 4 bytes, 10 written bytes
        // would give (2 + 1) * 4 = 12, and 8 would also give 12, so an exact multiple still gets
        // one extra block.
        m_Storage.resize((m_Written / block + 1) * block);
        // One write untimed, so every page of the storage is in place before the loop.
        Write(each);
    }

    template<class Each>
    void Write(Each each)
    {
        m_Bytes.assign_external(m_Storage.data(), m_Storage.size());
        // Sets the size back to zero while the array still refers to the storage, so the writer
        // starts at its first byte and finds the room already there.
        m_Bytes.resize_uninitialized(0);
        WriteInto(m_Bytes, each);
    }

    // The write stayed in the storage and wrote as many bytes as the first one.
    bool StayedInPlace() const
    {
        // An array that had to grow past the storage would hold memory of its own at another
        // address. The size check catches a write that differs in length from the first.
        return m_Bytes.data() == m_Storage.data() && !m_Bytes.owns_data() && m_Bytes.size() == m_Written;
    }
    const uint8_t* Data() const { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Storage;
    dynamic_array<uint8_t> m_Bytes;
    size_t m_Written = 0;
};

// The mirror of WriteInto: the reader is limited to the range from 0 to bytes.size(), and End
// closes the read after the last transfer.
template<class Each>
void ReadAll(const dynamic_array<uint8_t>& bytes, Each each)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    each(reader);
    cache.End();
}

template<class Each>
void TimeWrites(benchmark::State& state, Each each)
{
    WriteBuffer buffer(each);
    for (auto _ : state)
    {
        buffer.Write(each);
        benchmark::DoNotOptimize(buffer.Data());
        benchmark::ClobberMemory();
    }
    // Checked after the loop to keep it out of the timing. It sees the last write, which stands
    // for the others because every iteration writes the same objects.
    if (!buffer.StayedInPlace())
        state.SkipWithError("the write outgrew the storage sized for it");
}

void ScriptWrite(benchmark::State& state)
{
    ScriptSetup& setup = Setup();
    TimeWrites(state,
               [&](StreamedBinaryWrite<false>& writer)
               {
                   for (auto& object : setup.objects)
                       TransferScriptingObject(writer, object.Get(), setup.klass, setup.cache);
               });
}

void NativeWrite(benchmark::State& state)
{
    std::vector<NativeObject> objects(kObjects);
    TimeWrites(state,
               [&](StreamedBinaryWrite<false>& writer)
               {
                   for (auto& object : objects)
                       writer.Transfer(object, "Base");
               });
}

void ScriptRead(benchmark::State& state)
{
    ScriptSetup& setup = Setup();
    // Written once before the loop, so the row times reading alone.
    const dynamic_array<uint8_t> bytes = WriteAll(
        [&](StreamedBinaryWrite<false>& writer)
        {
            for (auto& object : setup.objects)
                TransferScriptingObject(writer, object.Get(), setup.klass, setup.cache);
        });
    for (auto _ : state)
        ReadAll(bytes,
                [&](StreamedBinaryRead<false>& reader)
                {
                    // Reads back into the objects that produced the bytes, in the same order, so
                    // their contents stay as they were and the setup shared with ScriptWrite
                    // remains usable.
                    for (auto& object : setup.objects)
                        TransferScriptingObject(reader, object.Get(), setup.klass, setup.cache);
                });
}

void NativeRead(benchmark::State& state)
{
    std::vector<NativeObject> objects(kObjects);
    const dynamic_array<uint8_t> bytes = WriteAll(
        [&](StreamedBinaryWrite<false>& writer)
        {
            for (auto& object : objects)
                writer.Transfer(object, "Base");
        });
    for (auto _ : state)
        ReadAll(bytes,
                [&](StreamedBinaryRead<false>& reader)
                {
                    // The stream carries no choice of target here: objects are matched to bytes by
                    // order alone, so this loop has to visit them as the writing loop did.
                    for (auto& object : objects)
                        reader.Transfer(object, "Base");
                });
}
} // namespace

BENCHMARK(ScriptWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptRead)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeRead)->Unit(benchmark::kMillisecond);
