#include "tools/shader-compiler/GpuProgramBlobWriter.h"

namespace shadercompiler
{
namespace
{
constexpr uint32_t kMagic = 0x0C02C8A6u;

void Word(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void Padded(std::vector<uint8_t>& out, const std::string& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void String(std::vector<uint8_t>& out, const std::string& text)
{
    Word(out, static_cast<uint32_t>(text.size()));
    Padded(out, text);
}
} // namespace

std::vector<uint8_t> WriteGpuProgramBlob(const BlobEntry& entry)
{
    std::vector<uint8_t> out;
    Word(out, kMagic);
    Word(out, entry.programType);
    for (int i = 0; i < 3; ++i)
        Word(out, 0);
    Word(out, static_cast<uint32_t>(entry.keywords.size()));
    for (const std::string& keyword : entry.keywords)
        String(out, keyword);
    String(out, entry.code);
    Word(out, entry.channelSourceBits);
    Word(out, static_cast<uint32_t>(entry.bindings.size()));
    for (const auto& binding : entry.bindings)
    {
        Word(out, binding.first);
        Word(out, binding.second);
    }
    std::vector<BlobConstantBuffer> buffers = entry.constantBuffers;
    if (buffers.empty())
        buffers.emplace_back();
    Word(out, static_cast<uint32_t>(buffers.size()));
    for (const BlobConstantBuffer& buffer : buffers)
    {
        String(out, buffer.name);
        Word(out, buffer.size);
        Word(out, static_cast<uint32_t>(buffer.parameters.size()));
        for (const BlobParameter& parameter : buffer.parameters)
        {
            String(out, parameter.name);
            Word(out, parameter.type);
            Word(out, parameter.rows);
            Word(out, parameter.columns);
            Word(out, parameter.isMatrix ? 1 : 0);
            Word(out, 0);
            Word(out, parameter.bindIndex);
        }
    }
    Word(out, static_cast<uint32_t>(entry.resources.size()));
    for (const BlobResource& resource : entry.resources)
    {
        String(out, resource.name);
        Word(out, resource.kind);
        Word(out, resource.bindIndex);
        Word(out, resource.extra);
    }
    return out;
}

std::vector<uint8_t> FrameBlobEntries(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> out;
    Word(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(4 + entries.size() * 8);
    for (const std::vector<uint8_t>& entry : entries)
    {
        Word(out, offset);
        Word(out, static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}
} // namespace shadercompiler
