// Streamed binary read of object data against memcpy of the same bytes: a large array of a
// small value type (block-copied), an array of small structs read field by field, and many
// small objects each read by its own reader as a serialized file reads them.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
// Serialises test data into a byte buffer once, then times reading it back through
// StreamedBinaryRead against a memcpy of the same buffer. Holder gives a bare array a root object
// whose only field is that array. Write produces the bytes, and ReadOnce reads a given range of
// them with a newly built reader. The rates are based on the size of the whole buffer, so the
// copying and reading benchmarks for the same data can be compared.
struct SmallObject
{
    DECLARE_SERIALIZE_NO_PPTR(SmallObject)
    int m_ID = 0;
    Vector3f m_Position;
    bool m_Enabled = false;
    uint16_t m_Layer = 0;
};

// The same function serves writing and reading, so the field order agrees on both sides by itself.
// Aligning after the bool and again at the end gives every record the same size: with four-byte
// alignment it is 4 + 12 + 1 + 3 + 2 + 2 = 24 bytes.
template<class TransferFunction>
void SmallObject::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ID);
    TRANSFER(m_Position);
    TRANSFER(m_Enabled);
    transfer.Align();
    TRANSFER(m_Layer);
    transfer.Align();
}

template<class T>
struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    T value;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// object is not const because the Transfer method it goes through is also the one that reads into
// an object.
template<class T>
dynamic_array<uint8_t> Write(T& object)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(object, "Base");
    // Writing has to be completed before bytes is returned, as the cached writer may still hold
    // data until then.
    cache.CompleteWriting();
    return bytes;
}

// start and size select the bytes of one object within the buffer. The reader is built anew on
// each call, so its setup is part of the measured time, which counts most when the objects are
// small.
template<class T, bool kSwap = false>
void ReadOnce(const dynamic_array<uint8_t>& bytes, MemoryCacheReader& cacher, T& object, size_t start, size_t size)
{
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, start, size);
    reader.Transfer(object, "Base");
    benchmark::DoNotOptimize(cache.End());
}

void Memcpy(benchmark::State& state, const dynamic_array<uint8_t>& bytes)
{
    std::vector<uint8_t> destination(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// This makes 4 MiB of float data, to which the stream adds a four-byte count.
const int kFloats = 1 << 20;
const int kObjects = 1 << 16;

dynamic_array<uint8_t> FloatArrayBytes()
{
    Holder<dynamic_array<float>> floats;
    floats.value.resize_initialized(kFloats);
    for (int i = 0; i < kFloats; ++i)
        floats.value[i] = float(i);
    return Write(floats);
}

dynamic_array<uint8_t> SmallObjectArrayBytes()
{
    Holder<std::vector<SmallObject>> objects;
    objects.value.resize(kObjects);
    // Only the id differs between objects. The other fields keep their defaults, which does not
    // change the length of a record.
    for (int i = 0; i < kObjects; ++i)
        objects.value[i].m_ID = i;
    return Write(objects);
}
} // namespace

static void BM_Memcpy_FloatArray(benchmark::State& state)
{
    Memcpy(state, FloatArrayBytes());
}
BENCHMARK(BM_Memcpy_FloatArray);

static void BM_StreamedRead_FloatArray(benchmark::State& state)
{
    const dynamic_array<uint8_t> bytes = FloatArrayBytes();
    MemoryCacheReader cacher(bytes);
    // The target lives outside the loop, so later iterations read into an array that already has
    // its full size.
    Holder<dynamic_array<float>> floats;
    for (auto _ : state)
    {
        ReadOnce(bytes, cacher, floats, 0, bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_StreamedRead_FloatArray);

static void BM_StreamedReadSwapped_FloatArray(benchmark::State& state)
{
    // The count and every float are 4-byte values: reversing each group gives the other order.
    dynamic_array<uint8_t> bytes = FloatArrayBytes();
    // Bytes 01 02 03 04 become 04 03 02 01. The swap is done in place before timing, so the loop
    // measures only the reader's own swapping.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        std::reverse(bytes.begin() + i, bytes.begin() + i + 4);
    MemoryCacheReader cacher(bytes);
    Holder<dynamic_array<float>> floats;
    for (auto _ : state)
    {
        // kSwap cannot be deduced from the arguments, and since it follows T, T has to be written
        // out too.
        ReadOnce<Holder<dynamic_array<float>>, true>(bytes, cacher, floats, 0, bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_StreamedReadSwapped_FloatArray);

static void BM_Memcpy_SmallObjects(benchmark::State& state)
{
    Memcpy(state, SmallObjectArrayBytes());
}
BENCHMARK(BM_Memcpy_SmallObjects);

// One array of small structs, each read field by field.
static void BM_StreamedRead_SmallObjectArray(benchmark::State& state)
{
    const dynamic_array<uint8_t> bytes = SmallObjectArrayBytes();
    MemoryCacheReader cacher(bytes);
    Holder<std::vector<SmallObject>> objects;
    for (auto _ : state)
    {
        ReadOnce(bytes, cacher, objects, 0, bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_StreamedRead_SmallObjectArray);

// Many separate objects, each with its own reader attached to its own byte range.
static void BM_StreamedRead_ManySmallObjects(benchmark::State& state)
{
    const dynamic_array<uint8_t> bytes = SmallObjectArrayBytes();
    // The first four bytes are the array's count and the rest is divided evenly among the records.
    // This depends on all of them having the same length.
    const size_t objectSize = (bytes.size() - 4) / kObjects;
    MemoryCacheReader cacher(bytes);
    std::vector<SmallObject> objects(kObjects);
    for (auto _ : state)
    {
        // Record i starts after the count and i whole records: with 24-byte records, object 2 is
        // read from offset 52. Each call reads only its own range.
        for (int i = 0; i < kObjects; ++i)
            ReadOnce(bytes, cacher, objects[i], 4 + size_t(i) * objectSize, objectSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_StreamedRead_ManySmallObjects);
