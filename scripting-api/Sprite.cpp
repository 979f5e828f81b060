#include "scripting-api/Sprite.h"

#include "scripting-api/Texture2D.h"

#include <algorithm>

namespace OrvaneEngine
{
ScriptRef<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                                 const Vector4& border)
{
    ScriptRef<Sprite> sprite = Scripting::New<Sprite>();
    sprite->m_Texture = texture;
    sprite->m_Rect = rect;
    sprite->m_TextureRect = rect;
    sprite->m_Pivot = pivot;
    // A non-positive density would divide every size by zero or flip it.
    sprite->m_PixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    const float w = std::max(rect.get_width(), 0.0f);
    const float h = std::max(rect.get_height(), 0.0f);
    sprite->m_Border = Vector4(std::clamp(border.x, 0.0f, w), std::clamp(border.y, 0.0f, h),
                               std::clamp(border.z, 0.0f, w), std::clamp(border.w, 0.0f, h));
    return sprite;
}

void Sprite::SetPacking(const Rect& textureRect, const Vector2& offset)
{
    m_TextureRect = textureRect;
    m_TextureRectOffset = offset;
}
} // namespace OrvaneEngine
