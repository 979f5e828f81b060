// Stored vertex data from outside bytes (any channel records, counts and byte sizes) must be
// refused or read without an overrun, and every channel must then extract, resize and convert
// to the default layout within its block. Input: one selector byte (bit 0: byte order), then
// the streamed form of the vertex data.
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "fuzz/FuzzObjectReads.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VertexDataFuzz
{
void Exercise(VertexData& data)
{
    const uint32_t count = data.GetVertexCount();
    if (data.GetDataPtr() == nullptr || count == 0)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        for (ChannelFormatDimension format :
             {ChannelFormatDimension{kChannelFormatFloat, 4}, ChannelFormatDimension{kChannelFormatColor, 4}})
        {
            std::vector<uint8_t> out(static_cast<size_t>(count) * GetChannelByteSize(format));
            VertexDataInfo target;
            target.SetAsSingleChannel(out.data(), count, static_cast<ShaderChannel>(c), format);
            CopyVertexDataChannels(count, 1u << c, data, target);
        }
    }
    data.SwapEndianess();
    const uint32_t grown = count < 64 ? count + 3 : count / 2;
    data.Resize(grown, 0, 0, data.GetStreamsLayout(), data.GetChannelsLayout());
    VertexData converted;
    converted.Resize(data.GetVertexCount(), data.GetChannelMask(), 0, VertexLayouts::kVertexStreamsDefault,
                     VertexLayouts::kVertexChannelsDefault);
    CopyVertexDataChannels(data.GetVertexCount(), data.GetChannelMask(), data, converted);
}
} // namespace VertexDataFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VertexDataFuzz;
    if (size < 1 || size > (1u << 16))
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    VertexData vertices;
    if (data[0] & 1)
        FuzzObjectReads::StreamedReadValue<true>(vertices, bytes);
    else
        FuzzObjectReads::StreamedReadValue<false>(vertices, bytes);
    Exercise(vertices);
    return 0;
}
