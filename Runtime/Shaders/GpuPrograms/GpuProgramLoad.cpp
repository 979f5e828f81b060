/*
 * Turns a stored program blob into a ParserSubProgram in one forward pass. LoadGpuProgramFromData
 * moves a shared cursor through keywords, code, channel bindings, constant buffers and resources,
 * and small readers check the space left before they touch a byte. The blob holds no offsets, so
 * the order of the reads is the format, and a field nobody uses must still be read to reach the
 * next one. The first failed read ends the load with null, and the unique_ptr frees the
 * half-filled result.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramLoad.h"

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <cstring>

namespace Prismel
{
namespace
{
bool ReadWord(const uint8_t*& cursor, const uint8_t* end, uint32_t& out)
{
    // Compares the distance left with 4 rather than testing cursor + 4 against end, since forming
    // a pointer well past the buffer is itself undefined. On failure neither the cursor nor out
    // changes.
    if (end - cursor < 4)
        return false;
    // Built byte by byte, so neither the host's byte order nor the cursor's alignment matters. The
    // bytes are widened before the shift because 0x80 << 24 does not fit a signed int.
    out = static_cast<uint32_t>(cursor[0]) | static_cast<uint32_t>(cursor[1]) << 8 |
          static_cast<uint32_t>(cursor[2]) << 16 | static_cast<uint32_t>(cursor[3]) << 24;
    cursor += 4;
    return true;
}

bool ReadInt(const uint8_t*& cursor, const uint8_t* end, int& out)
{
    uint32_t word = 0;
    if (!ReadWord(cursor, end, word))
        return false;
    // Keeps the bits, so the word 0xFFFFFFFF reads as -1; no range is checked here.
    out = static_cast<int>(word);
    return true;
}

// A count of records of at least `minimumRecordSize` bytes each must fit the bytes left, so a
// forged count cannot make the reader loop far past the blob.
bool ReadCount(const uint8_t*& cursor, const uint8_t* end, size_t minimumRecordSize, uint32_t& out)
{
    // The product is taken in 64 bits, where a 32-bit count times these small record sizes cannot
    // wrap. With 100 bytes left and records of 28, a count of 3 passes (84) and 4 fails (112).
    return ReadWord(cursor, end, out) &&
           static_cast<uint64_t>(out) * minimumRecordSize <= static_cast<uint64_t>(end - cursor);
}

uint64_t Padded(uint64_t length)
{
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 stays 0. In 32 bits a length near
    // 0xFFFFFFFF would wrap to a tiny value and pass the space checks.
    return (length + 3) & ~uint64_t(3);
}

bool ReadParameters(const uint8_t*& cursor, const uint8_t* end, ParserSubProgram& sub)
{
    uint32_t count = 0;
    // 28 bytes is the smallest record: the length word of an empty name and six integers.
    if (!ReadCount(cursor, end, 28, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        int type = 0, rows = 0, columns = 0, isMatrix = 0, unused = 0, bindIndex = 0;
        if (!ReadString(cursor, end, name) || !ReadInt(cursor, end, type) || !ReadInt(cursor, end, rows) ||
            !ReadInt(cursor, end, columns) || !ReadInt(cursor, end, isMatrix) || !ReadInt(cursor, end, unused) ||
            !ReadInt(cursor, end, bindIndex))
            return false;
        // A type past the known ones is a damaged blob; it is never held as the enum.
        if (type < kShaderParamFloat || type > kShaderParamUInt)
            return false;
        const ShaderParamType paramType = static_cast<ShaderParamType>(type);
        // A nonzero flag marks a matrix, which passes on its rows; a vector passes on its columns.
        // The other dimension is dropped.
        if (isMatrix)
            sub.AddMatrixParam(paramType, bindIndex, name, rows);
        else
            sub.AddVectorParam(paramType, bindIndex, columns, name);
    }
    return true;
}
} // namespace

bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string& out)
{
    uint32_t length = 0;
    if (!ReadWord(cursor, end, length))
        return false;
    // The padding counts too: a string of 5 bytes needs 8 left. Until this check passes, out keeps
    // its old text.
    if (Padded(length) > static_cast<uint64_t>(end - cursor))
        return false;
    out.assign(reinterpret_cast<const char*>(cursor), length);
    cursor += Padded(length);
    return true;
}

int GetGpuProgramTypeFromData(const uint8_t* data, const uint8_t* end)
{
    if (!data || end - data < 8)
        return 0;
    const uint8_t* cursor = data;
    uint32_t magic = 0, type = 0;
    // The 8-byte test above covers both reads, so their results need no check.
    ReadWord(cursor, end, magic);
    ReadWord(cursor, end, type);
    return magic == kGpuProgramBlobMagic ? static_cast<int>(type) : 0;
}

std::unique_ptr<ParserSubProgram> LoadGpuProgramFromData(const uint8_t* data, const uint8_t* end)
{
    if (!data || end < data)
        return nullptr;
    auto sub = std::make_unique<ParserSubProgram>();
    const uint8_t* cursor = data;
    uint32_t magic = 0, skipped = 0;
    if (!ReadWord(cursor, end, magic) || magic != kGpuProgramBlobMagic || !ReadInt(cursor, end, sub->gpuProgramType))
        return nullptr;
    for (int i = 0; i < 3; ++i)
        if (!ReadWord(cursor, end, skipped))
            return nullptr;

    uint32_t keywordCount = 0;
    if (!ReadCount(cursor, end, 4, keywordCount))
        return nullptr;
    sub->keywords.Reset();
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        std::string keyword;
        if (!ReadString(cursor, end, keyword))
            return nullptr;
        sub->keywords.Enable(keywords::Create(keyword.c_str()));
    }

    uint32_t codeLength = 0;
    if (!ReadWord(cursor, end, codeLength) || Padded(codeLength) > static_cast<uint64_t>(end - cursor))
        return nullptr;
    // A code length of 10 copies 10 bytes but moves the cursor by 12, onto the next word.
    sub->programCode.assign(cursor, cursor + codeLength);
    cursor += Padded(codeLength);

    uint32_t sourceBits = 0, bindingCount = 0;
    if (!ReadWord(cursor, end, sourceBits) || !ReadCount(cursor, end, 8, bindingCount))
        return nullptr;
    for (uint32_t i = 0; i < bindingCount; ++i)
    {
        uint32_t channel = 0, component = 0;
        if (!ReadWord(cursor, end, channel) || !ReadWord(cursor, end, component))
            return nullptr;
        // A binding past the known channels or components is a damaged blob, not a no-op.
        if (channel > 31 || component >= kVertexComponentCount)
            return nullptr;
        sub->bindChannels.Bind(static_cast<int>(channel), static_cast<int>(component), false, nullptr);
    }
    // Merged rather than assigned, so bits already in the mask survive.
    sub->bindChannels.channelMask |= sourceBits;

    uint32_t bufferCount = 0;
    // 12 bytes is the smallest record: an empty name's length word, the size and a parameter count
    // of 0.
    if (!ReadCount(cursor, end, 12, bufferCount))
        return nullptr;
    for (uint32_t i = 0; i < bufferCount; ++i)
    {
        std::string name;
        int size = 0;
        if (!ReadString(cursor, end, name) || !ReadInt(cursor, end, size))
            return nullptr;
        // The first record holds the loose uniforms; its name and size mean nothing.
        if (i > 0)
        {
            if (!IsBindableConstantBufferSize(size))
                return nullptr;
            // Must stay ahead of ReadParameters, which passes parameters on without a buffer name:
            // the order of calls is what ties them to this record.
            sub->SetConstBuffer(name, size);
        }
        if (!ReadParameters(cursor, end, *sub))
            return nullptr;
    }

    uint32_t resourceCount = 0;
    if (!ReadCount(cursor, end, 16, resourceCount))
        return nullptr;
    for (uint32_t i = 0; i < resourceCount; ++i)
    {
        std::string name;
        int kind = 0, bindIndex = 0;
        uint32_t extra = 0;
        if (!ReadString(cursor, end, name) || !ReadInt(cursor, end, kind) || !ReadInt(cursor, end, bindIndex) ||
            !ReadWord(cursor, end, extra))
            return nullptr;
        switch (kind)
        {
        case 0:
        {
            // The low 8 bits of extra hold the dimension, the upper 24 the sampler: 0x00000302
            // gives dimension 2 and sampler 3, while 0xFFFFFF02 gives dimension 2 and sampler -1.
            const uint32_t sampler = extra >> 8;
            sub->AddTextureParam(bindIndex, name, static_cast<TextureDimension>(extra & 0xFF),
                                 sampler == 0xFFFFFFu ? -1 : static_cast<int>(sampler));
            break;
        }
        case 1:
            sub->BindCB(name, bindIndex);
            break;
        case 2:
            sub->AddBufferParam(bindIndex, name);
            break;
        // An unknown kind is passed over without failing the load. Its four fields are already
        // read, so the next record still starts in the right place.
        default:
            break;
        }
    }
    return sub;
}
} // namespace Prismel
