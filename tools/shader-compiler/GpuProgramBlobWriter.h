#pragma once
// Writes compiled programs in the form shader assets store them: one entry per sub-program
// (little-endian words, strings padded to 4 bytes) and the framing of all entries (a count,
// then an offset and a length per entry, then the entries).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shadercompiler
{
struct BlobParameter
{
    std::string name;
    uint32_t type = 0;
    uint32_t rows = 1;
    uint32_t columns = 4;
    bool isMatrix = false;
    uint32_t bindIndex = 0;
};

struct BlobConstantBuffer
{
    std::string name;
    uint32_t size = 0;
    std::vector<BlobParameter> parameters;
};

struct BlobResource
{
    std::string name;
    uint32_t kind = 0; // 0 texture, 1 constant-buffer binding, 2 buffer
    uint32_t bindIndex = 0;
    uint32_t extra = 0; // textures: dimension in the low byte, sampler (0xFFFFFF none) above
};

struct BlobEntry
{
    uint32_t programType = 0;
    std::vector<std::string> keywords;
    std::string code;
    uint32_t channelSourceBits = 0;
    std::vector<std::pair<uint32_t, uint32_t>> bindings; // (shader channel, vertex component)
    // The first record holds the loose uniforms; none written means an empty one.
    std::vector<BlobConstantBuffer> constantBuffers;
    std::vector<BlobResource> resources;
};

std::vector<uint8_t> WriteGpuProgramBlob(const BlobEntry& entry);
std::vector<uint8_t> FrameBlobEntries(const std::vector<std::vector<uint8_t>>& entries);
} // namespace shadercompiler
