/*
 * Forwards a script's sprite renderer calls to the native renderer, resolving it anew on each call
 * through Native. Sprites are translated between wrapper and native object on the way, colours are
 * copied channel by channel, and flips pass straight through.
 */
#include "scripting-api/SpriteRendererRef.h"

#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Sprite.h"

namespace OrvaneEngine
{
SpriteRendererRef SpriteRendererRef::From(::SpriteRenderer* renderer)
{
    return FaceOf<SpriteRendererRef>(renderer);
}

::SpriteRenderer& SpriteRendererRef::Native() const
{
    return static_cast<::SpriteRenderer&>(NativeObjectOrRaise(GetWrapper()));
}

Sprite* SpriteRendererRef::get_sprite() const
{
    // A renderer without a sprite passes null through From and gives null.
    return Sprite::From(Native().GetSprite());
}

void SpriteRendererRef::set_sprite(const Sprite* value) const
{
    ::SpriteRenderer& native = Native();
    // By instance ID: a destroyed sprite stores nothing.
    ::Sprite* sprite = value != nullptr && ObjectRefBase::IsNativeObjectAlive(value) ? &value->NativeRef() : nullptr;
    // Assigning null or a destroyed sprite clears the renderer's sprite. The liveness test above
    // comes before NativeRef, which would raise for a destroyed one.
    native.SetSprite(PPtr<::Sprite>(sprite));
}

Color SpriteRendererRef::get_color() const
{
    const ColorRGBAf& c = Native().GetColor();
    return Color(c.r, c.g, c.b, c.a);
}

void SpriteRendererRef::set_color(const Color& value) const
{
    Native().SetColor(ColorRGBAf(value.r, value.g, value.b, value.a));
}

bool SpriteRendererRef::get_flipX() const
{
    return Native().GetFlipX();
}

void SpriteRendererRef::set_flipX(bool value) const
{
    Native().SetFlipX(value);
}

bool SpriteRendererRef::get_flipY() const
{
    return Native().GetFlipY();
}

void SpriteRendererRef::set_flipY(bool value) const
{
    Native().SetFlipY(value);
}

void SpriteRendererRef::Register()
{
    // Kept in a named variable because RegisterRendererFaceClass below needs the same builder.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "SpriteRenderer").Parent(EngineClass("Renderer"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
