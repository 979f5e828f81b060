// Sprites arrive in downloaded bundles: any bytes are read as one (streamed, byte-swapped, or
// checked against the class's own tree, optionally as version 1), then awakened (UVs derived
// from the mesh and a texture the input may name), measured and written back. Vertex and
// index counts, indices and rectangles are outside input; nothing may read past the arrays.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the sprite's data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace SpriteReadFuzz
{
void RegisterSpriteClasses()
{
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Sprite();
}

Texture2D* StartOnce()
{
    static Texture2D* texture = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterSpriteClasses);
        // A texture the input can name by its instance ID (the first one handed out).
        auto* made = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        made->InitTexture(64, 32, kTexFormatRGBA32);
        return made;
    }();
    return texture;
}
} // namespace SpriteReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SpriteReadFuzz;
    StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*sprite, bytes, data[0] & 3, (data[0] & 4) != 0);
    sprite->AwakeFromLoad(kDidLoadFromDisk);
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.CalculateUVsIfNeeded(true, sprite->GetSourcePivot(), sprite->GetRect());
    (void)sprite->GetBounds(Vector2f(0, 0), (data[0] & 8) != 0, (data[0] & 16) != 0);
    (void)sprite->GetOuterUVs();
    (void)sprite->GetInnerUVs();
    (void)sprite->GetPadding();
    // What a renderer would draw: every index names a vertex.
    const SharedSpriteRenderData& mesh = rd.GetSharedData();
    for (uint16_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            __builtin_trap();
    FuzzObjectReads::WriteBack(*sprite);
    DestroySingleObject(sprite);
    return 0;
}
