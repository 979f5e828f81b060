#pragma once
// DataUtility: what the UI reads of a sprite, as (left, bottom, right, top) vectors, straight
// from the engine sprite: its texture coordinates whole and inside the border, the transparent
// margins cut from it in pixels, and the smallest size of a bordered sprite. A null or
// destroyed sprite raises the null-reference exception.
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector4.h"

namespace OrvaneEngine
{
class Sprite;

class DataUtility
{
public:
    static Vector4 GetOuterUV(const Sprite* sprite);
    static Vector4 GetInnerUV(const Sprite* sprite);
    static Vector4 GetPadding(const Sprite* sprite);
    static Vector2 GetMinSize(const Sprite* sprite);
};
} // namespace OrvaneEngine
