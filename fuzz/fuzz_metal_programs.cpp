// A Metal program from fuzzed text through the stand-in library, then fuzzed value parameters
// applied from a fuzzed value buffer into the stage's part of a constant block. Nothing may be
// written outside that part (guard bytes around it) nor read past the value buffer (ASan).
//
// Input: u16 text length, text, u8 program type, u8 block size / 16, u8 parameter count, then per
// parameter 6 bytes (offset lo, offset hi, type, rows, columns, vector-or-matrix), then the value
// buffer (the rest).
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace MetalProgramsFuzz
{
struct FuzzReader
{
    const uint8_t* data;
    size_t size;
    bool Take(size_t n, const uint8_t*& out)
    {
        if (size < n)
            return false;
        out = data;
        data += n;
        size -= n;
        return true;
    }
    int Byte()
    {
        const uint8_t* p;
        return Take(1, p) ? *p : 0;
    }
};
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;
} // namespace MetalProgramsFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace MetalProgramsFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MetalProgramsFuzz;
    static mtl::Device s_Device;
    metal::g_Device = &s_Device;
    FuzzReader in{data, size};
    const size_t textLength = size_t(in.Byte()) | (size_t(in.Byte()) << 8);
    const size_t textTaken = std::min(textLength, in.size);
    const uint8_t* text = nullptr;
    if (!in.Take(textTaken, text))
        return 0;
    const int type = 22 + in.Byte() % 4;
    std::unique_ptr<GpuProgramMetal> program(CreateMetalShaderPrismel(type, text, textTaken));
    const int stage = program->GetStage();
    if (stage != kShaderVertex && stage != kShaderFragment)
        std::abort();

    const size_t blockSize = size_t(in.Byte()) * 16;
    GpuProgramParameters params;
    const int count = in.Byte() % 32;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* p = nullptr;
        if (!in.Take(6, p))
            break;
        const int offset = int(int16_t(uint16_t(p[0] | (p[1] << 8))));
        const auto paramType = static_cast<Prismel::ShaderParamType>(p[2] % 7);
        const std::string name = "_P" + std::to_string(i);
        if (p[5] & 1)
            params.AddMatrixParam(offset, paramType, name, p[3] % 5, p[4] % 5, 0);
        else
            params.AddVectorParam(offset, paramType, p[4] % 6, name, 0);
    }
    params.MakeReady();

    // The stage's part sits between guard bytes; the value buffer is an exact copy of the rest.
    std::vector<uint8_t> block(blockSize + 2 * kGuardBytes, kGuard);
    const std::vector<uint8_t> values(in.data, in.data + in.size);
    GpuProgramMetal::ApplyValueParams(params, values.data(), values.size(), block.data() + kGuardBytes, blockSize);
    for (size_t i = 0; i < kGuardBytes; ++i)
        if (block[i] != kGuard || block[kGuardBytes + blockSize + i] != kGuard)
            std::abort();
    return 0;
}
