/*
 * Reads texture coordinates, padding and border from the engine sprite behind a script sprite;
 * each method first goes through one shared check, so a null sprite raises before anything is
 * read.
 */
#include "scripting-api/DataUtility.h"

#include "Runtime/Graphics/Sprite.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Sprite.h"

namespace OrvaneEngine
{
namespace
{
const ::Sprite& NativeSpriteOrRaise(const Sprite* sprite)
{
    if (sprite == nullptr)
        ObjectRefBase::RaiseNullReference();
    return sprite->NativeRef();
}
} // namespace

Vector4 DataUtility::GetOuterUV(const Sprite* sprite)
{
    return ScriptVectorOf(NativeSpriteOrRaise(sprite).GetOuterUVs(true));
}

Vector4 DataUtility::GetInnerUV(const Sprite* sprite)
{
    return ScriptVectorOf(NativeSpriteOrRaise(sprite).GetInnerUVs(true));
}

Vector4 DataUtility::GetPadding(const Sprite* sprite)
{
    return ScriptVectorOf(NativeSpriteOrRaise(sprite).GetPadding(true));
}

Vector2 DataUtility::GetMinSize(const Sprite* sprite)
{
    // The components are left, bottom, right, top, so a border of (4, 6, 8, 10) gives a minimum
    // size of (12, 16): width from x + z, height from y + w.
    const Vector4f& border = NativeSpriteOrRaise(sprite).GetBorder();
    return Vector2(border.x + border.z, border.y + border.w);
}
} // namespace OrvaneEngine
