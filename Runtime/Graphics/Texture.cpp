#include "Runtime/Graphics/Texture.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <atomic>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Texture)
ORVANE_IMPLEMENT_OBJECT(Texture2D, false)

Texture::Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Every texture gets its own device texture ID when it is made.
    static std::atomic<uint32_t> s_NextTextureID{1};
    m_TexID = TextureID(s_NextTextureID.fetch_add(1));
}

void RegisterClass_Texture()
{
    RegisterInitializeClassCallback(Texture::kClassID, &Texture::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_Texture2D()
{
    RegisterInitializeClassCallback(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}
