#include "scripting-api/DataUtility.h"

#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
Vector2 TextureSize(const Sprite& sprite)
{
    const Texture2D* texture = sprite.get_texture();
    if (texture == nullptr)
        return Vector2(1.0f, 1.0f);
    return Vector2(static_cast<float>(texture->get_width()), static_cast<float>(texture->get_height()));
}
} // namespace

Vector4 DataUtility::GetOuterUV(const Sprite* sprite)
{
    if (sprite == nullptr)
        return Vector4();
    const Rect& t = sprite->get_textureRect();
    const Vector2 size = TextureSize(*sprite);
    return Vector4(t.get_x() / size.x, t.get_y() / size.y, (t.get_x() + t.get_width()) / size.x,
                   (t.get_y() + t.get_height()) / size.y);
}

Vector4 DataUtility::GetInnerUV(const Sprite* sprite)
{
    if (sprite == nullptr)
        return Vector4();
    // The border is measured in the whole rect; the cut margins take their share of it.
    const Rect& t = sprite->get_textureRect();
    const Vector4 border = sprite->get_border();
    const Vector4 padding = GetPadding(sprite);
    const Vector2 size = TextureSize(*sprite);
    const float left = std::min(std::max(border.x - padding.x, 0.0f), t.get_width());
    const float bottom = std::min(std::max(border.y - padding.y, 0.0f), t.get_height());
    const float right = std::min(std::max(border.z - padding.z, 0.0f), t.get_width() - left);
    const float top = std::min(std::max(border.w - padding.w, 0.0f), t.get_height() - bottom);
    return Vector4((t.get_x() + left) / size.x, (t.get_y() + bottom) / size.y,
                   (t.get_x() + t.get_width() - right) / size.x, (t.get_y() + t.get_height() - top) / size.y);
}

Vector4 DataUtility::GetPadding(const Sprite* sprite)
{
    if (sprite == nullptr)
        return Vector4();
    const Rect& r = sprite->get_rect();
    const Rect& t = sprite->get_textureRect();
    const Vector2& offset = sprite->get_textureRectOffset();
    return Vector4(offset.x, offset.y, r.get_width() - t.get_width() - offset.x,
                   r.get_height() - t.get_height() - offset.y);
}

Vector2 DataUtility::GetMinSize(const Sprite* sprite)
{
    if (sprite == nullptr)
        return Vector2(0.0f, 0.0f);
    const Vector4& border = sprite->get_border();
    return Vector2(border.x + border.z, border.y + border.w);
}
} // namespace OrvaneEngine
