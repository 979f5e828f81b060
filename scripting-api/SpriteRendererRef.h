#pragma once
// SpriteRendererRef: a script's handle of a sprite renderer (the script class
// "SpriteRenderer"): which sprite it draws, its tint and its mirroring. A null or destroyed
// renderer raises the null-reference exception.
#include "scripting-api/Color.h"
#include "scripting-api/RendererRef.h"

class SpriteRenderer;

namespace OrvaneEngine
{
class Sprite;

class SpriteRendererRef : public RendererRef
{
public:
    using RendererRef::RendererRef;
    static SpriteRendererRef From(::SpriteRenderer* renderer);
    ::SpriteRenderer& Native() const;

    // Null when none is set or it was destroyed.
    Sprite* get_sprite() const;
    void set_sprite(const Sprite* value) const;
    // Four floats, kept as they are.
    Color get_color() const;
    void set_color(const Color& value) const;
    bool get_flipX() const;
    void set_flipX(bool value) const;
    bool get_flipY() const;
    void set_flipY(bool value) const;

    static void Register();
};
} // namespace OrvaneEngine
