#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;   // -1
constexpr uint32_t kDeletedKey = 0xFFFFFFFEu; // -2

using Table = google::dense_hash_map<uint32_t, uintptr_t>;
Table* s_Textures = nullptr;

Table& Textures()
{
    TextureIdMap::Initialize();
    return *s_Textures;
}

bool IsReservedKey(TextureID id)
{
    return id.m_ID == kEmptyKey || id.m_ID == kDeletedKey;
}
} // namespace

void TextureIdMap::Initialize()
{
    if (s_Textures)
        return;
    s_Textures = new Table();
    s_Textures->set_empty_key(kEmptyKey);
    s_Textures->set_deleted_key(kDeletedKey);
}

void TextureIdMap::Uninitialize()
{
    delete s_Textures;
    s_Textures = nullptr;
}

uintptr_t TextureIdMap::QueryNativeTexture(TextureID id)
{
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
