/*
 * Keeps one global hash table from surface address to render texture and owns neither side.
 * Lookups and changes reach it through Map(), which creates it on demand, so a use after Cleanup
 * starts again with an empty table. No call takes a lock.
 */
#include "Runtime/Graphics/RenderTextureMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
// No surface lives at the two highest addresses.
constexpr uintptr_t kEmptyKey = UINTPTR_MAX;
constexpr uintptr_t kDeletedKey = UINTPTR_MAX - 1;

struct SurfaceHash
{
    size_t operator()(uintptr_t key) const
    {
        // Surfaces are heap blocks: the low bits carry little, and on 64 bits the upper half
        // must count too.
        uint64_t value = key;
        // The fold must precede the multiplication, whose low bits depend only on the value's low
        // bits.
        value ^= value >> 32;
        return static_cast<size_t>(value * 0x5497FDB5u);
    }
};

using Table = google::dense_hash_map<uintptr_t, RenderTexture*, SurfaceHash>;
Table* s_Map = nullptr;

Table& Map()
{
    RenderTextureMap::Initialize();
    return *s_Map;
}

uintptr_t Key(const RenderSurfaceBase* surface)
{
    return reinterpret_cast<uintptr_t>(surface);
}
} // namespace

void RenderTextureMap::Initialize()
{
    if (s_Map)
        return;
    s_Map = new Table();
    // dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase.
    s_Map->set_empty_key(kEmptyKey);
    s_Map->set_deleted_key(kDeletedKey);
}

void RenderTextureMap::Cleanup()
{
    delete s_Map;
    s_Map = nullptr;
}

void RenderTextureMap::Update(const RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (!surface)
        return;
    Table& map = Map();
    // insert() would leave an existing entry unchanged, so a known surface is overwritten here.
    if (auto found = map.find(Key(surface)); found != map.end())
    {
        found->second = texture;
        return;
    }
    map.insert(std::make_pair(Key(surface), texture));
}

void RenderTextureMap::Remove(const RenderSurfaceBase* surface)
{
    if (surface)
        Map().erase(Key(surface));
}

RenderTexture* RenderTextureMap::Query(const RenderSurfaceBase* surface)
{
    if (!surface)
        return nullptr;
    Table& map = Map();
    auto found = map.find(Key(surface));
    return found == map.end() ? nullptr : found->second;
}

size_t RenderTextureMap::Size()
{
    return Map().size();
}

size_t RenderTextureMap::BucketCount()
{
    return Map().bucket_count();
}
