/*
 * Tests how packed shader values are converted into a constant block and how programs are created
 * from Metal source. A test describes parameters by offset and type, packs records that refer to
 * them by index, and lets ApplyValueParams walk the records up to the end marker. A non-null
 * result means the walk reached that marker; null means it stopped early. Blocks are mostly filled
 * with a marker byte first, so a write outside a parameter's own bytes shows. The last test
 * changes the fake device's compile result to check the stage, the support flag and the logged
 * text.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace GpuProgramMetalTests
{
namespace
{
// Packed values: index, then 16 bytes for a vector or 64 for a matrix; -1 ends.
struct PackedValues
{
    std::vector<uint8_t> bytes;
    // Appends one record and returns the object so that calls can be chained. The resize pads a
    // short list with zeros or cuts a long one, so a record takes 4 + floats * 4 bytes, 20 for a
    // vector.
    PackedValues& Add(int32_t index, const std::vector<float>& values, size_t floats)
    {
        Append(&index, 4);
        std::vector<float> padded(values);
        padded.resize(floats, 0.0f);
        Append(padded.data(), floats * 4);
        return *this;
    }
    std::vector<uint8_t> End()
    {
        const int32_t end = -1;
        Append(&end, 4);
        return bytes;
    }
    void Append(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// Fill byte for bytes that must stay unwritten. The values tested next to it do not produce it.
constexpr uint8_t kUntouched = 0xEE;
} // namespace

class MetalPrograms : public MetalDeviceFixture
{
protected:
    // Programs compile through metal::g_Device, so pointing it at the fake device is enough; the
    // tests here do not call Start().
    MetalPrograms() { metal::g_Device = &stand; }

    // Applies one vector parameter of the type at offset 8 of a 64-byte block.
    std::vector<uint8_t> WriteVector(Prismel::ShaderParamType type, int dimension, const std::vector<float>& values)
    {
        // Offset 8 leaves marker bytes on both sides of the value: 0 to 7 before it, and the rest
        // of the block after it.
        GpuProgramParameters params;
        params.AddVectorParam(8, type, dimension, "_Value", 0);
        params.MakeReady();
        std::vector<uint8_t> block(64, kUntouched);
        const std::vector<uint8_t> packed = PackedValues().Add(0, values, 4).End();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return the block.
        EXPECT_NE(GpuProgramMetal::ApplyValueParams(params, packed.data(), packed.size(), block.data(), block.size()),
                  nullptr);
        return block;
    }
};

TEST_F(MetalPrograms, VectorValuesAreConvertedToTheirStorageType)
{
    // Arrays arrive by reference, so sizeof covers the whole array and not a pointer.
    auto bytesOf = [](const auto& v)
    {
        std::vector<uint8_t> b(sizeof(v));
        std::memcpy(b.data(), &v, sizeof(v));
        return b;
    };
    struct Case
    {
        Prismel::ShaderParamType type;
        int dimension;
        std::vector<float> values;
        std::vector<uint8_t> expected;
    };
    const float three[3] = {1.5f, -2.0f, 3.25f};
    const int32_t ints[2] = {-2, 3};
    const uint16_t halves[2] = {0x3C00, 0xC000};
    const int16_t shorts[1] = {-5};
    const int32_t other[1] = {7};
    // A bool is a test against zero, not a truncation: 0.5 gives 1, and -0.0 still gives 0.
    // Integer types drop the fraction towards zero, so -2.7 becomes -2 and -5.5 becomes -5. 0x3C00
    // and 0xC000 are 1 and -2 as halves.
    const Case cases[] = {
        {Prismel::kShaderParamFloat, 3, {1.5f, -2.0f, 3.25f, 99.0f}, bytesOf(three)}, // the fourth float is ignored
        {Prismel::kShaderParamBool, 1, {0.5f}, {1}},
        {Prismel::kShaderParamBool, 2, {0.0f, -0.0f}, {0, 0}},
        {Prismel::kShaderParamInt, 2, {-2.7f, 3.9f}, bytesOf(ints)},
        {Prismel::kShaderParamHalf, 2, {1.0f, -2.0f}, bytesOf(halves)},
        {Prismel::kShaderParamShort, 1, {-5.5f}, bytesOf(shorts)},
        {Prismel::kShaderParamUInt, 1, {7.9f}, bytesOf(other)}, // other types are written as integers
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> block = WriteVector(c.type, c.dimension, c.values);
        const std::vector<uint8_t> written(block.begin() + 8, block.begin() + 8 + long(c.expected.size()));
        EXPECT_EQ(written, c.expected) << "type " << c.type;
        // The first byte after the value. For the three floats that is byte 8 + 12 = 20, where a
        // fourth float would begin.
        EXPECT_EQ(block[8 + c.expected.size()], kUntouched) << "type " << c.type << " wrote past its values";
        EXPECT_EQ(block[7], kUntouched);
    }
}

TEST_F(MetalPrograms, MatricesWriteSixteenValuesOfTheirType)
{
    struct Case
    {
        Prismel::ShaderParamType type;
        size_t bytes;
    };
    // Sixteen elements of 4, 1 or 2 bytes. The block has 96 bytes, so even the 64-byte matrices at
    // offset 16 leave 16 marker bytes behind them.
    const Case cases[] = {{Prismel::kShaderParamFloat, 64},
                          {Prismel::kShaderParamInt, 64},
                          {Prismel::kShaderParamBool, 16},
                          {Prismel::kShaderParamHalf, 32},
                          {Prismel::kShaderParamShort, 32}};
    std::vector<float> values(16);
    for (int i = 0; i < 16; ++i)
        values[size_t(i)] = float(i + 1);
    for (const Case& c : cases)
    {
        GpuProgramParameters params;
        params.AddMatrixParam(16, c.type, "_Matrix", 4, 4, 0);
        params.MakeReady();
        std::vector<uint8_t> block(96, kUntouched);
        const std::vector<uint8_t> packed = PackedValues().Add(0, values, 16).End();
        ASSERT_NE(GpuProgramMetal::ApplyValueParams(params, packed.data(), packed.size(), block.data(), block.size()),
                  nullptr);
        EXPECT_NE(block[16 + c.bytes - 1], kUntouched) << c.type;
        EXPECT_EQ(block[16 + c.bytes], kUntouched) << c.type;
        if (c.type == Prismel::kShaderParamFloat)
        {
            // Floats are copied in the order they were packed, with no transposition.
            EXPECT_EQ(std::memcmp(block.data() + 16, values.data(), 64), 0);
        }
    }
}

TEST_F(MetalPrograms, AnIndexPastTheTableEndsTheWalkAndAWritePastThePartIsSkipped)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, Prismel::kShaderParamFloat, 4, "_A", 0);
    params.AddVectorParam(60, Prismel::kShaderParamFloat, 4, "_OutsideBlock", 0); // 60 + 16 > 64
    params.AddVectorParam(16, Prismel::kShaderParamFloat, 1, "_B", 0);
    params.MakeReady();
    std::vector<uint8_t> block(64, kUntouched);
    // Record 1 would cross the block's end and is skipped whole, record 2 writes 5 at offset 16,
    // and index 7 is past the three parameters and stops the walk. Record 0 is valid but comes too
    // late, so bytes 0 to 15 keep the marker.
    std::vector<uint8_t> packed =
        PackedValues().Add(1, {1, 2, 3, 4}, 4).Add(2, {5}, 4).Add(7, {9}, 4).Add(0, {8, 8, 8, 8}, 4).End();
    EXPECT_EQ(GpuProgramMetal::ApplyValueParams(params, packed.data(), packed.size(), block.data(), block.size()),
              nullptr);
    float b;
    std::memcpy(&b, block.data() + 16, 4);
    EXPECT_EQ(b, 5.0f) << "records after a skipped write still apply";
    EXPECT_EQ(block[0], kUntouched) << "nothing after the bad index is written";
    EXPECT_EQ(block[60], kUntouched);
    EXPECT_EQ(ErrorsContaining("lies outside"), 1);
    EXPECT_EQ(ErrorsContaining("past the program"), 1);

    // A buffer cut inside a record or before its end marker is not read past its end.
    const size_t cuts[] = {0, 3, 4, 10, 20};
    // In order: an empty buffer, a cut inside the first index, an index without values, a cut
    // inside the values, and a whole record of 20 bytes with no end marker.
    for (size_t cut : cuts)
    {
        std::vector<uint8_t> shortBuffer(packed.begin(), packed.begin() + long(cut));
        // Asks for capacity to match size, so that a read past the end would leave the allocation,
        // where a memory checker can notice it.
        shortBuffer.shrink_to_fit();
        EXPECT_EQ(GpuProgramMetal::ApplyValueParams(params, shortBuffer.data(), shortBuffer.size(), block.data(),
                                                    block.size()),
                  nullptr)
            << cut;
    }
}

TEST_F(MetalPrograms, HalvesMatchTheReferenceWhereExactAndTruncateOtherwise)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, Prismel::kShaderParamHalf, 4, "_H", 0);
    params.MakeReady();
    int inexact = 0;
    // The exponent runs from -26 to 17 and the mantissa through 997 steps. 44 and 997 share no
    // factor, so no pair of them repeats within 12000 steps. The smallest non-zero half is 2^-24
    // and the largest is 65504, so both ends are passed.
    for (uint32_t step = 0; step < 12000; ++step)
    {
        // Floats from tiny denormal halves to past the largest half, both signs, with mantissa
        // bits below half precision.
        const float magnitude = std::ldexp(1.0f + float(step % 997) / 997.0f, int(step % 44) - 26);
        const float v = (step & 1) ? -magnitude : magnitude;
        std::vector<uint8_t> block(16, 0);
        const std::vector<uint8_t> packed = PackedValues().Add(0, {v, v, v, v}, 4).End();
        ASSERT_NE(GpuProgramMetal::ApplyValueParams(params, packed.data(), packed.size(), block.data(), block.size()),
                  nullptr);
        uint16_t written;
        std::memcpy(&written, block.data(), 2);
        const Imath::half reference(v);
        // If the value survives the round trip through half, rounding and truncation agree and the
        // bits must be identical.
        if (float(reference) == v)
        {
            ASSERT_EQ(written, reference.bits()) << v;
            continue;
        }
        ++inexact;
        if (std::isinf(float(reference)))
        {
            // Past the largest half both overflow, or the truncation keeps the largest half.
            ASSERT_TRUE((written & 0x7FFF) == 0x7C00 || (written & 0x7FFF) == 0x7BFF) << v;
            continue;
        }
        Imath::half ours;
        ours.setBits(written);
        const float got = float(ours);
        // Truncation: never farther from zero than the value, and within one half step of the
        // nearest half.
        ASSERT_LE(std::fabs(got), std::fabs(v)) << v;
        // With the sign masked off, neighbouring halves have consecutive bit patterns, even across
        // an exponent change such as 0x3BFF to 0x3C00. A difference of 1 is therefore one step.
        const uint16_t r = reference.bits();
        ASSERT_LE(std::abs(int(written & 0x7FFF) - int(r & 0x7FFF)), 1) << v;
    }
    // Makes sure the truncation checks really ran and were not bypassed by exact values.
    EXPECT_GT(inexact, 500);
}

TEST_F(MetalPrograms, ProgramTypesStagesAndCompileOutcomes)
{
    const std::string source = "#include <metal_stdlib>\nfragment half4 xlatMtlMain(V v [[stage_in]]) { return 0; }";
    const std::vector<uint8_t> blob(source.begin(), source.end());
    struct Case
    {
        int type;
        int stage;
    };
    // The stage follows from the type number and not from the source: type 23 gives a vertex
    // program although the text declares a fragment function.
    const Case cases[] = {{23, kShaderVertex}, {24, kShaderFragment}, {7, kShaderFragment}};
    for (const Case& c : cases)
    {
        // The creation function returns a raw pointer that the caller owns.
        std::unique_ptr<GpuProgramMetal> p(CreateMetalShaderPrismel(c.type, blob.data(), blob.size()));
        EXPECT_EQ(p->GetStage(), c.stage) << c.type;
        EXPECT_TRUE(p->IsSupported());
        ASSERT_TRUE(p->GetFunction());
        EXPECT_EQ(p->GetFunction()->Name(), "xlatMtlMain");
    }
    // Warnings are logged with the source, and the functions still come.
    stand.SetCompileError({"unused variable 'x'", ""}, true);
    std::unique_ptr<GpuProgramMetal> warned(CreateMetalShaderPrismel(24, blob.data(), blob.size()));
    EXPECT_TRUE(warned->IsSupported());
    EXPECT_TRUE(warned->GetFunction());
    // The log joins description, newline, reason and two newlines. With an empty reason the three
    // newlines meet.
    EXPECT_EQ(ErrorsContaining("unused variable 'x'\n\n\n"), 1);
    // A failure without a description says "<unknown>", and the program is not supported.
    stand.SetCompileError({"", "line 2"}, false);
    std::unique_ptr<GpuProgramMetal> failed(CreateMetalShaderPrismel(24, blob.data(), blob.size()));
    EXPECT_FALSE(failed->IsSupported());
    EXPECT_EQ(ErrorsContaining("<unknown>\nline 2\n\n"), 1);
    // Without this the next program would fail at compilation and not reach the entry point
    // lookup.
    stand.ClearCompileError();
    // Compiles, but has no function called xlatMtlMain, so the program ends up unsupported with an
    // error of its own.
    const std::string noEntry = "fragment half4 other(V v) { return 0; }";
    std::unique_ptr<GpuProgramMetal> missing(
        CreateMetalShaderPrismel(24, reinterpret_cast<const uint8_t*>(noEntry.data()), noEntry.size()));
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_EQ(ErrorsContaining("Metal: Failed to get shader entry point 'xlatMtlMain'"), 1);
}
} // namespace GpuProgramMetalTests
