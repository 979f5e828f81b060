/*
 * Keeps one hash table from texture ids to native handles, made by Initialize or the first store
 * and dropped by Uninitialize. Queries and removals do not create it: without a table they find
 * nothing. The handles are plain numbers here, so removing one does not free what it points to.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
constexpr uint32_t kEmptyTextureID = 0xFFFFFFFFu;   // -1
constexpr uint32_t kDeletedTextureID = 0xFFFFFFFEu; // -2

using TextureTable = google::dense_hash_map<uint32_t, uintptr_t>;
TextureTable* s_Textures = nullptr;

TextureTable& Textures()
{
    TextureIdMap::Initialize();
    return *s_Textures;
}

bool IsReservedKey(TextureID id)
{
    return id.m_ID == kEmptyTextureID || id.m_ID == kDeletedTextureID;
}
} // namespace

void TextureIdMap::Initialize()
{
    if (s_Textures)
        return;
    s_Textures = new TextureTable();
    // dense_hash_map needs its empty key before any insertion and its deleted key before any
    // erase.
    s_Textures->set_empty_key(kEmptyTextureID);
    s_Textures->set_deleted_key(kDeletedTextureID);
}

void TextureIdMap::Uninitialize()
{
    delete s_Textures;
    s_Textures = nullptr;
}

uintptr_t TextureIdMap::QueryNativeTexture(TextureID id)
{
    // The table cannot hold either reserved key, so both are turned away before the lookup.
    if (IsReservedKey(id) || !s_Textures)
        return 0;
    const auto found = s_Textures->find(id.m_ID);
    return found != s_Textures->end() ? found->second : 0;
}

bool TextureIdMap::UpdateTexture(TextureID id, uintptr_t native)
{
    if (IsReservedKey(id) || native == 0)
        return false;
    Textures()[id.m_ID] = native;
    return true;
}

void TextureIdMap::RemoveTexture(TextureID id)
{
    if (IsReservedKey(id) || !s_Textures)
        return;
    s_Textures->erase(id.m_ID);
}

size_t TextureIdMap::Count()
{
    return s_Textures ? s_Textures->size() : 0;
}
