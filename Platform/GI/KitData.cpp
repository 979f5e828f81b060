/*
 * Reads, writes, builds and frees the precomputed GI data objects. Four of the types share one
 * file frame: magic and version, a raw header, then for each block its type, spare, length and
 * payload. A constant layout per type drives the shared reader and writer templates, and the named
 * functions just pick the type and its layout. Objects and block payloads are separate allocations
 * from the Geo allocator, so they must be released through the matching Free function. Visibility
 * data stands apart, as one allocation written as a plain count and bytes.
 */
#include "Platform/GI/KitData.h"

#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
// Marks a block that the reader steps over whatever the caller selects.
constexpr uint16_t kKitSkipped = 0;

// How one type is framed. selection[i] is the bit that a caller's selection must contain for block
// i to be loaded, unless it is one of the two special values; entries from blockCount on are
// unused. blockCount must not exceed the type's kBlockCount, as it indexes the blocks array.
struct KitLayout
{
    uint32_t version;
    int blockCount;
    uint16_t selection[6];
    bool checkStreamAtEnd;
    const char* label;
};

// A selection of 4 | 8 loads blocks 0, 2 and 3 here: block 0 regardless, the others by their bits.
constexpr KitLayout kInputWorkspaceLayout = {
    InputWorkspace::kVersion, 5, {kAlwaysSelected, 2, 4, 8, 16, 0}, true, "InputWorkspace"};
constexpr KitLayout kRadSystemCoreLayout = {
    RadSystemCore::kVersion, 4, {kAlwaysSelected, kKitSkipped, 4, 1, 0, 0}, true, "RadSystemCore"};
// The bits do not follow block order: selection 2 loads block 3, and selection 0 loads the header
// alone.
constexpr KitLayout kRadProbeSetCoreLayout = {
    RadProbeSetCore::kVersion, 6, {1, kKitSkipped, 8, 2, 4, 16}, true, "RadProbeSetCore"};
// No entry depends on the caller's bits, so the selection argument makes no difference for this
// type: blocks 1 and 2 are loaded and block 0 is passed over.
constexpr KitLayout kClusterAlbedoLayout = {ClusterAlbedoWorkspaceMaterialData::kVersion,
                                            3,
                                            {kKitSkipped, kAlwaysSelected, kAlwaysSelected, 0, 0, 0},
                                            false,
                                            "ClusterAlbedoWorkspaceMaterialData"};

void FreeKitBlocks(KitBlock* blocks, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Geo::AlignedFree(blocks[i].data);
        // Resetting the entry keeps a freed pointer from being found again.
        blocks[i] = KitBlock();
    }
}

template<class T>
T* NewKitObject(const char* label)
{
    void* memory = Geo::AlignedMalloc(sizeof(T), 16, label);
    return memory != nullptr ? new (memory) T() : nullptr;
}

template<class T>
void FreeKitObject(T* data)
{
    if (data == nullptr)
        return;
    // The blocks go first, while the object that holds their pointers still exists.
    FreeKitBlocks(data->blocks, T::kBlockCount);
    data->~T();
    Geo::AlignedFree(data);
}

// Returns a complete object or null. A wrong magic or version is refused before anything is
// allocated; later failures fall through to one cleanup that frees the partly filled object, which
// relies on blocks not yet read having null data. The stream is not rewound on failure.
template<class T>
T* ReadFramed(Geo::IGeoStream& stream, uint32_t selection, const KitLayout& layout)
{
    // KitLayout::selection has six entries.
    static_assert(T::kBlockCount <= 6);
    uint32_t magicAndVersion[2] = {0, 0};
    if (stream.Read(magicAndVersion, sizeof(uint32_t), 2) != 2)
        return nullptr;
    if (magicAndVersion[0] != kKitFileMagic || magicAndVersion[1] != layout.version)
        return nullptr;
    T* data = NewKitObject<T>(layout.label);
    if (data == nullptr)
        return nullptr;
    // The header is copied as raw bytes, so its struct layout is part of the file format.
    bool ok = stream.Read(&data->header, sizeof(data->header), 1) == 1;
    for (int i = 0; ok && i < layout.blockCount; ++i)
    {
        uint16_t typeAndSpare[2] = {0, 0};
        uint32_t length = 0;
        ok = stream.Read(typeAndSpare, sizeof(uint16_t), 2) == 2 && stream.Read(&length, sizeof(length), 1) == 1;
        // A length past the end is a truncated or corrupt file: refused before allocating.
        if (!ok || length > Geo::BytesLeft(stream))
        {
            ok = false;
            break;
        }
        const uint16_t wanted = layout.selection[i];
        const bool keep = wanted == kAlwaysSelected || (wanted != kKitSkipped && (selection & wanted) != 0);
        if (!keep || length == 0)
        {
            // The payload still has to be passed, or the next block's type and length would be
            // read from the middle of it. The object's entry keeps its default, without the type
            // from the file.
            ok = stream.SetPosition(stream.GetPosition() + length);
            continue;
        }
        KitBlock& block = data->blocks[i];
        block.type = typeAndSpare[0];
        block.spare = typeAndSpare[1];
        // Stored before the payload is read; if that read falls short, the whole object is
        // discarded below.
        block.length = length;
        block.data = Geo::AlignedMalloc(length, 16, layout.label);
        ok = block.data != nullptr && stream.Read(block.data, 1, length) == length;
    }
    if (!ok || (layout.checkStreamAtEnd && !stream.IsOk()))
    {
        FreeKitObject(data);
        return nullptr;
    }
    return data;
}

// Writes every block in the layout, including those the reader skips, so block positions stay
// fixed. A false result can leave part of the data already in the stream.
template<class T>
bool WriteFramed(const T& data, Geo::IGeoStream& stream, const KitLayout& layout)
{
    const uint32_t magicAndVersion[2] = {kKitFileMagic, layout.version};
    if (stream.Write(magicAndVersion, sizeof(uint32_t), 2) != 2 ||
        stream.Write(&data.header, sizeof(data.header), 1) != 1)
        return false;
    for (int i = 0; i < layout.blockCount; ++i)
    {
        const KitBlock& block = data.blocks[i];
        const uint16_t typeAndSpare[2] = {block.type, block.spare};
        // A block without data is written with length 0 and no payload, so an object loaded with a
        // partial selection and saved again lacks the blocks that were not loaded.
        const uint32_t length = block.data != nullptr ? block.length : 0;
        if (stream.Write(typeAndSpare, sizeof(uint16_t), 2) != 2 || stream.Write(&length, sizeof(length), 1) != 1)
            return false;
        if (length > 0 && stream.Write(block.data, 1, length) != length)
            return false;
    }
    return stream.IsOk();
}
} // namespace

InputWorkspace* ReadInputWorkspaceFromStream(Geo::IGeoStream& stream, uint32_t selection)
{
    return ReadFramed<InputWorkspace>(stream, selection, kInputWorkspaceLayout);
}

RadSystemCore* ReadRadSystemCoreFromStream(Geo::IGeoStream& stream, uint32_t selection)
{
    return ReadFramed<RadSystemCore>(stream, selection, kRadSystemCoreLayout);
}

RadProbeSetCore* ReadRadProbeSetCoreFromStream(Geo::IGeoStream& stream, uint32_t selection)
{
    return ReadFramed<RadProbeSetCore>(stream, selection, kRadProbeSetCoreLayout);
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialDataFromStream(Geo::IGeoStream& stream,
                                                                                     uint32_t selection)
{
    return ReadFramed<ClusterAlbedoWorkspaceMaterialData>(stream, selection, kClusterAlbedoLayout);
}

bool WriteInputWorkspaceToStream(const InputWorkspace& data, Geo::IGeoStream& stream)
{
    return WriteFramed(data, stream, kInputWorkspaceLayout);
}

bool WriteRadSystemCoreToStream(const RadSystemCore& data, Geo::IGeoStream& stream)
{
    return WriteFramed(data, stream, kRadSystemCoreLayout);
}

bool WriteRadProbeSetCoreToStream(const RadProbeSetCore& data, Geo::IGeoStream& stream)
{
    return WriteFramed(data, stream, kRadProbeSetCoreLayout);
}

bool WriteClusterAlbedoWorkspaceMaterialDataToStream(const ClusterAlbedoWorkspaceMaterialData& data,
                                                     Geo::IGeoStream& stream)
{
    return WriteFramed(data, stream, kClusterAlbedoLayout);
}

// There is no magic or version here, just the 32-bit count and then the bytes. With a count of 0,
// bytes is not touched and may be null.
bool WritePrecomputedVisibilityDataToStream(const uint8_t* bytes, uint32_t count, Geo::IGeoStream& stream)
{
    if (stream.Write(&count, sizeof(count), 1) != 1)
        return false;
    return count == 0 || stream.Write(bytes, 1, count) == count;
}

template<class T>
T* CreateEmpty()
{
    return NewKitObject<T>("GI data");
}
// The template body is in this source file, so callers elsewhere link against these four
// instantiations; another type needs its own line.
template InputWorkspace* CreateEmpty<InputWorkspace>();
template RadSystemCore* CreateEmpty<RadSystemCore>();
template RadProbeSetCore* CreateEmpty<RadProbeSetCore>();
template ClusterAlbedoWorkspaceMaterialData* CreateEmpty<ClusterAlbedoWorkspaceMaterialData>();

// Replaces the block's contents with a copy, so the caller keeps its bytes. The old payload is
// freed first, so bytes must not point into it. When allocation fails the block is left with the
// new type and no data, and the old contents are gone.
bool SetBlock(KitBlock& block, uint16_t type, const void* bytes, uint32_t length)
{
    Geo::AlignedFree(block.data);
    block = KitBlock();
    block.type = type;
    if (length == 0)
        return true;
    block.data = Geo::AlignedMalloc(length, 16, "GI data block");
    if (block.data == nullptr)
        return false;
    std::memcpy(block.data, bytes, length);
    block.length = length;
    return true;
}

PrecomputedVisibilityData* CreatePrecomputedVisibilityData(uint32_t byteCount)
{
    // The struct and its bytes share one allocation, which is why a single AlignedFree releases
    // both. The caller fills in the bytes.
    void* memory = Geo::AlignedMalloc(sizeof(PrecomputedVisibilityData) + byteCount, 16, "PrecomputedVisibilityData");
    if (memory == nullptr)
        return nullptr;
    auto* data = new (memory) PrecomputedVisibilityData();
    data->byteCount = byteCount;
    return data;
}

void FreeInputWorkspace(InputWorkspace* data)
{
    FreeKitObject(data);
}

void FreeRadSystemCore(RadSystemCore* data)
{
    FreeKitObject(data);
}

void FreeRadProbeSetCore(RadProbeSetCore* data)
{
    FreeKitObject(data);
}

void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data)
{
    FreeKitObject(data);
}

void FreePrecomputedVisibilityData(PrecomputedVisibilityData* data)
{
    if (data == nullptr)
        return;
    data->~PrecomputedVisibilityData();
    Geo::AlignedFree(data);
}

void GetTextureSize(const RadSystemCore* core, int& width, int& height)
{
    width = core != nullptr ? core->header.albedoWidth : 0;
    height = core != nullptr ? core->header.albedoHeight : 0;
}

// The count comes from the points block, so it is 0 when that block was not loaded.
int GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    size_t count = 0;
    BlockRecords<InputPoint>(workspace->blocks[kIwsPoints], count);
    return static_cast<int>(count);
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int index, float position[3], float normal[3])
{
    // The sign is checked before the cast below, which would turn a negative index into a huge
    // one. On false, position and normal are left unwritten.
    if (workspace == nullptr || index < 0)
        return false;
    size_t count = 0;
    const InputPoint* points = BlockRecords<InputPoint>(workspace->blocks[kIwsPoints], count);
    if (points == nullptr || static_cast<size_t>(index) >= count)
        return false;
    std::memcpy(position, points[index].position, sizeof(float) * 3);
    std::memcpy(normal, points[index].normal, sizeof(float) * 3);
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int index, const float* lighting,
                                    size_t lightingFloats, float rgb[3])
{
    if (workspace == nullptr || lighting == nullptr || index < 0 || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    // The lighting array holds three floats per point, and lightingFloats counts floats, not
    // points: index 4 reads floats 12 to 14 and needs at least 15.
    const size_t at = static_cast<size_t>(index) * 3u;
    if (at + 3 > lightingFloats)
        return false;
    std::memcpy(rgb, lighting + at, sizeof(float) * 3);
    return true;
}
} // namespace Enlighten
