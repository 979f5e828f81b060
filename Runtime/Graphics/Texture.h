#pragma once
// Texture and Texture2D as far as the object model's users need them: the abstract
// texture base with its graphics-device texture ID, and the 2D texture class.
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstdint>

struct TextureID
{
    uint32_t m_ID = 0;
    TextureID() = default;
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool operator<(const TextureID& o) const { return m_ID < o.m_ID; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
};

class Texture : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Texture, NamedObject, kClassTexture, "Texture")
public:
    Texture(MemLabelIdentifier label, ObjectCreationMode mode);
    TextureID GetTextureID() const { return m_TexID; }

protected:
    TextureID m_TexID;
};

class Texture2D : public Texture
{
    ORVANE_DECLARE_OBJECT(Texture2D, Texture, kClassTexture2D, "Texture2D")
public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
};

void RegisterClass_Texture();
void RegisterClass_Texture2D();
