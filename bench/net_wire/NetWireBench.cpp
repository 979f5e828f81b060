// 1M values through the multiplayer writer and back through its reader, each family against the
// least work that moves the same information: packed integers (spread over the five rows of the
// packed table, half of them through the 64-bit form) against protobuf's varints of the same
// integers; floats and Vector3s against memcpy of their bytes; 16-byte texts (with the UTF-8
// check the reader makes) against memcpy of their bytes. Bytes/s count the values' own bytes.
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkWriter;

// Makes each kind of value once from a fixed seed and keeps it in a function's static, so a row
// and its plain peer work on identical input. Each pass writes everything into a reused buffer,
// reads it back in the same order and adds it to a sum that keeps the reads from being dropped.
// The count is 1,048,576 and has to stay even: the integer rows take values in pairs, and the
// float rows split it into two halves.
constexpr size_t kCount = 1 << 20;

// Filled on the first call, which each row makes before its timed loop.
const std::vector<uint32_t>& Integers()
{
    static const std::vector<uint32_t> values = []
    {
        // One value of each row in turn: 1, 2, 3, 4 and 5 bytes packed.
        const uint32_t lows[] = {0, 241, 2288, 67824, 16777216};
        const uint32_t highs[] = {240, 2287, 67823, 16777215, 4294967295u};
        std::mt19937 random(213);
        std::vector<uint32_t> out(kCount);
        for (size_t i = 0; i < kCount; ++i)
        {
            // Five is odd and the rows below take values in pairs, so every length meets both
            // forms: the one-byte value at index 0 goes through the 32-bit form and the one at
            // index 5 through the 64-bit form.
            const size_t row = i % 5;
            // The remainder picks an offset within the row, both ends included. Row 1 has 2287 -
            // 241 + 1 = 2047 values, so offsets 0 to 2046 give 241 to 2287. The width is worked
            // out in 64 bits, so the added 1 could not wrap even for a row over the whole 32-bit
            // range.
            out[i] = lows[row] + static_cast<uint32_t>(random() % (uint64_t{highs[row]} - lows[row] + 1));
        }
        return out;
    }();
    return values;
}

// As many floats as vectors, used in pairs of 4 + 12 = 16 bytes.
struct FixedValues
{
    std::vector<float> floats;
    std::vector<Vector3> vectors;
};
const FixedValues& Fixed()
{
    static const FixedValues values = []
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
        FixedValues out;
        out.floats.resize(kCount / 2);
        out.vectors.resize(kCount / 2);
        for (float& f : out.floats)
            f = any(random);
        for (Vector3& v : out.vectors)
            v = Vector3{any(random), any(random), any(random)};
        return out;
    }();
    return values;
}

const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> values = []
    {
        std::mt19937 random(11);
        std::vector<std::string> out(kCount, std::string(16, 'a'));
        for (std::string& text : out)
        {
            // Only the letters a to z, each one byte in UTF-8, so 16 characters are 16 bytes and
            // pass the reader's check.
            for (char& c : text)
                c = static_cast<char>('a' + random() % 26);
        }
        return out;
    }();
    return values;
}

void PackedIntegers(benchmark::State& state)
{
    const std::vector<uint32_t>& values = Integers();
    NetworkWriter writer;
    uint64_t sum = 0;
    for (auto _ : state)
    {
        writer.SeekZero();
        for (size_t i = 0; i < kCount; i += 2)
        {
            // Nothing in the stream tells the two forms apart, so the reading loop has to
            // alternate in the same way.
            writer.WritePackedUInt32(values[i]);
            writer.WritePackedUInt64(values[i + 1]);
        }
        // The reading loop stops by count and not at the end of the array.
        NetworkReader reader(writer.AsArray());
        for (size_t i = 0; i < kCount; i += 2)
        {
            sum += reader.ReadPackedUInt32();
            sum += reader.ReadPackedUInt64();
        }
    }
    benchmark::DoNotOptimize(sum);
    // Half of the rows of values are never 0, so a sum of 0 means that the reads gave nothing
    // back.
    if (sum == 0)
        state.SkipWithError("nothing read");
    // Counts 4 bytes for each value whatever its packed length, so the rate can be compared with
    // the varint row although the two encodings differ in size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCount * sizeof(uint32_t)));
}
BENCHMARK(PackedIntegers)->Unit(benchmark::kMillisecond);

void ProtobufVarints(benchmark::State& state)
{
    const std::vector<uint32_t>& values = Integers();
    // A 64-bit varint is at most 10 bytes long, so the buffer holds every value in its longest
    // form.
    std::vector<uint8_t> bytes(kCount * 10);
    uint64_t sum = 0;
    for (auto _ : state)
    {
        int written = 0;
        {
            // The inner block ends the output streams before the input stream opens on the same
            // bytes. The count is taken while the coded stream still exists.
            google::protobuf::io::ArrayOutputStream out(bytes.data(), static_cast<int>(bytes.size()));
            google::protobuf::io::CodedOutputStream coded(&out);
            for (size_t i = 0; i < kCount; i += 2)
            {
                coded.WriteVarint32(values[i]);
                coded.WriteVarint64(values[i + 1]);
            }
            written = static_cast<int>(coded.ByteCount());
        }
        google::protobuf::io::CodedInputStream in(bytes.data(), written);
        for (size_t i = 0; i < kCount; i += 2)
        {
            // Both start at 0, so a failed read would add nothing to the sum.
            uint32_t a = 0;
            uint64_t b = 0;
            in.ReadVarint32(&a);
            in.ReadVarint64(&b);
            sum += a + b;
        }
    }
    benchmark::DoNotOptimize(sum);
    if (sum == 0)
        state.SkipWithError("nothing read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCount * sizeof(uint32_t)));
}
BENCHMARK(ProtobufVarints)->Unit(benchmark::kMillisecond);

void FloatsAndVectors(benchmark::State& state)
{
    const FixedValues& values = Fixed();
    NetworkWriter writer;
    float sum = 0;
    for (auto _ : state)
    {
        writer.SeekZero();
        for (size_t i = 0; i < kCount / 2; ++i)
        {
            writer.Write(values.floats[i]);
            writer.Write(values.vectors[i]);
        }
        NetworkReader reader(writer.AsArray());
        for (size_t i = 0; i < kCount / 2; ++i)
        {
            sum += reader.ReadSingle();
            // The whole vector is read, but one part is enough for the sum.
            sum += reader.ReadVector3().y;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kCount / 2) * 16));
}
BENCHMARK(FloatsAndVectors)->Unit(benchmark::kMillisecond);

void FloatsAndVectorsMemcpy(benchmark::State& state)
{
    const FixedValues& values = Fixed();
    std::vector<uint8_t> bytes(kCount / 2 * 16);
    float sum = 0;
    for (auto _ : state)
    {
        uint8_t* out = bytes.data();
        for (size_t i = 0; i < kCount / 2; ++i)
        {
            std::memcpy(out, &values.floats[i], 4);
            // Takes a Vector3 to be three floats in a row, 12 bytes without a gap in front.
            std::memcpy(out + 4, &values.vectors[i], 12);
            out += 16;
            // A compiler barrier after each pair; it adds no instruction of its own.
            benchmark::ClobberMemory();
        }
        const uint8_t* in = bytes.data();
        for (size_t i = 0; i < kCount / 2; ++i)
        {
            float f;
            Vector3 v;
            std::memcpy(&f, in, 4);
            std::memcpy(&v, in + 4, 12);
            in += 16;
            sum += f + v.y;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kCount / 2) * 16));
}
BENCHMARK(FloatsAndVectorsMemcpy)->Unit(benchmark::kMillisecond);

void Texts16(benchmark::State& state)
{
    const std::vector<std::string>& values = Texts();
    NetworkWriter writer;
    size_t total = 0;
    for (auto _ : state)
    {
        writer.SeekZero();
        for (const std::string& text : values)
            writer.Write(std::string_view(text));
        NetworkReader reader(writer.AsArray());
        // Each text is read as a string, and only its length goes into the total.
        for (size_t i = 0; i < kCount; ++i)
            total += reader.ReadString().size();
    }
    benchmark::DoNotOptimize(total);
    if (total == 0)
        state.SkipWithError("nothing read");
    // Counts the 16 characters and leaves out whatever the writer adds to mark the length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCount * 16));
}
BENCHMARK(Texts16)->Unit(benchmark::kMillisecond);

void Texts16Memcpy(benchmark::State& state)
{
    const std::vector<std::string>& values = Texts();
    // Two bytes of length and 16 of text, an exact fit: longer texts would need a larger buffer.
    std::vector<uint8_t> bytes(kCount * 18);
    size_t total = 0;
    for (auto _ : state)
    {
        uint8_t* out = bytes.data();
        for (const std::string& text : values)
        {
            // Two bytes hold lengths up to 65535, far above the 16 used here.
            const uint16_t length = static_cast<uint16_t>(text.size());
            std::memcpy(out, &length, 2);
            std::memcpy(out + 2, text.data(), text.size());
            out += 2 + text.size();
            benchmark::ClobberMemory();
        }
        const uint8_t* in = bytes.data();
        for (size_t i = 0; i < kCount; ++i)
        {
            // Read back from the bytes and used for the step to the next text, so the loop does
            // not count on a fixed size.
            uint16_t length;
            std::memcpy(&length, in, 2);
            // Each text is a new string, as the reader's are.
            std::string text(reinterpret_cast<const char*>(in + 2), length);
            in += 2 + length;
            total += text.size();
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCount * 16));
}
BENCHMARK(Texts16Memcpy)->Unit(benchmark::kMillisecond);
} // namespace
