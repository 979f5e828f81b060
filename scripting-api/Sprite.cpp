/*
 * Creates sprites from script textures and answers script queries by reading the native sprite
 * each time. Create validates its input, builds and initialises the native object, and only then
 * makes a wrapper and connects the two. The getters go through NativeRef and convert native values
 * to script types, and those that depend on atlas packing test the settings bits first. Vertices,
 * triangles and UVs come from one shared block of render data, which may be absent.
 */
#include "scripting-api/Sprite.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Texture2D.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
Texture2D* ScriptTextureOf(::Texture2D* native)
{
    if (native == nullptr)
        return nullptr;
    // The checked cast gives null when there is no wrapper or when it is some other class.
    return dynamic_cast<Texture2D*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

bool IsFiniteAndNotNegative(float value)
{
    // The finite test rejects NaN and both infinities; zero passes, so an empty rectangle is not
    // refused here.
    return std::isfinite(value) && value >= 0.0f;
}

bool IsRectangleDrawable(const Rect& rect)
{
    return IsFiniteAndNotNegative(rect.get_x()) && IsFiniteAndNotNegative(rect.get_y()) &&
           IsFiniteAndNotNegative(rect.get_width()) && IsFiniteAndNotNegative(rect.get_height());
}

// The packed-as-a-rectangle check of the texture rectangle getters.
void RequireRectanglePacking(const ::Sprite& native, const char* message)
{
    // Unpacked sprites pass, and so do packed ones with the mode bit set. Only the packed flag
    // together with a clear mode bit raises.
    const uint32_t settings = native.GetRenderData().settingsRaw;
    if ((settings & kSpritePacked) != 0 && (settings & kSpritePackingModeBit) == 0)
        throw OrvaneException(message);
}

const ::Sprite& RequirePacked(const ::Sprite& native)
{
    // Hands back the same reference, so a getter can put the check in front of its read in one
    // expression.
    if ((native.GetRenderData().settingsRaw & kSpritePacked) == 0)
        throw OrvaneException("Sprite is not packed.");
    return native;
}
} // namespace

ScriptRef<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                                 uint32_t extrude, SpriteMeshType meshType, const Vector4& border)
{
    // Liveness is tested before NativeRef is called, because NativeRef raises for a destroyed
    // object while this method promises null.
    if (texture == nullptr || !ObjectRefBase::IsNativeObjectAlive(texture))
        return nullptr;
    ::Texture2D& nativeTexture = texture->NativeRef();
    const int width = nativeTexture.GetDataWidth();
    const int height = nativeTexture.GetDataHeight();
    // Written so that a NaN sum fails the test too: only the right and top edges can be passed
    // by a rectangle that also starts at or after the origin.
    const bool inside = IsRectangleDrawable(rect) && rect.get_x() + rect.get_width() <= static_cast<float>(width) &&
                        rect.get_y() + rect.get_height() <= static_cast<float>(height);
    // On a 128x64 texture, (64, 0, 64, 64) ends exactly at 128 and is accepted, while (96, 0, 64,
    // 32) ends at 160 and raises. This happens before any native object exists, so the throw
    // leaves nothing to clean up.
    if (!inside)
        throw System::ArgumentException(Format("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.",
                                               static_cast<double>(rect.get_x()), static_cast<double>(rect.get_y()),
                                               static_cast<double>(rect.get_width()),
                                               static_cast<double>(rect.get_height()), width, height));

    auto* native = static_cast<::Sprite*>(::Object::Produce(::Sprite::kClassID, 0, kMemSprites, kCreateObjectDefault));
    if (native == nullptr)
        return nullptr;
    // The new object is reset and awakened before Initialize gives it texture, rectangle and
    // geometry.
    native->Reset();
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const bool made =
        native->Initialize(&nativeTexture, Rectf(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height()),
                           Vector2f(pivot.x, pivot.y), pixelsPerUnit, extrude,
                           static_cast<::SpriteMeshType>(static_cast<int>(meshType)), EngineVectorOf(border), false);
    if (!made)
    {
        // No wrapper refers to the native object yet, so it has to be destroyed here or it would
        // outlive the failed call.
        DestroySingleObject(native);
        return nullptr;
    }
    // Awakened a second time, now that Initialize has filled in the sprite's data.
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Bound here rather than through the class table, which a runtime may fill later.
    ScriptRef<Sprite> wrapper = Scripting::New<Sprite>();
    Scripting::ConnectScriptingWrapperToObject(wrapper.Get(), native);
    return wrapper;
}

Sprite* Sprite::From(::Sprite* native)
{
    if (native == nullptr)
        return nullptr;
    // Yields null rather than a wrongly typed pointer if the wrapper is not a Sprite.
    return dynamic_cast<Sprite*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

::Sprite& Sprite::NativeRef() const
{
    return static_cast<::Sprite&>(ObjectRefBase::NativeObjectOrRaise(this));
}

Bounds Sprite::get_bounds() const
{
    return ScriptBoundsOf(NativeRef().GetBounds(Vector2f(0.0f, 0.0f), false, false));
}

Rect Sprite::get_rect() const
{
    const Rectf& r = NativeRef().GetRect();
    return Rect(r.x, r.y, r.width, r.height);
}

float Sprite::get_pixelsPerUnit() const
{
    return NativeRef().GetPixelsToUnits();
}

Texture2D* Sprite::get_texture() const
{
    // The texture comes from the play-mode render data, whereas the rectangle and packing getters
    // read GetRenderData.
    return ScriptTextureOf(NativeRef().GetRenderDataForPlayMode().texture);
}

Texture2D* Sprite::get_associatedAlphaSplitTexture() const
{
    return ScriptTextureOf(NativeRef().GetRenderDataForPlayMode().alphaTexture);
}

Rect Sprite::get_textureRect() const
{
    const ::Sprite& native = NativeRef();
    // The check precedes the read, so a tightly packed sprite raises instead of returning a
    // rectangle. An unpacked sprite gets its stored one.
    RequireRectanglePacking(native, "Sprite is not rectangle-packed. TextureRect is invalid.");
    const Rectf& r = native.GetRenderData().textureRect;
    return Rect(r.x, r.y, r.width, r.height);
}

Vector2 Sprite::get_textureRectOffset() const
{
    const ::Sprite& native = NativeRef();
    RequireRectanglePacking(native, "Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    const Vector2f& o = native.GetRenderData().textureRectOffset;
    return Vector2(o.x, o.y);
}

bool Sprite::get_packed() const
{
    return (NativeRef().GetRenderData().settingsRaw & kSpritePacked) != 0;
}

SpritePackingMode Sprite::get_packingMode() const
{
    // RequirePacked runs first because a clear mode bit would otherwise read as Tight for a sprite
    // that is not packed at all.
    const uint32_t settings = RequirePacked(NativeRef()).GetRenderData().settingsRaw;
    return (settings & kSpritePackingModeBit) != 0 ? SpritePackingMode::Rectangle : SpritePackingMode::Tight;
}

int Sprite::get_packingRotation() const
{
    return static_cast<int>(RequirePacked(NativeRef()).GetRenderData().GetRotation());
}

Vector2 Sprite::get_pivot() const
{
    const Vector2f p = NativeRef().GetPivot();
    return Vector2(p.x, p.y);
}

Vector4 Sprite::get_border() const
{
    return ScriptVectorOf(NativeRef().GetBorder());
}

std::vector<Vector2> Sprite::get_vertices() const
{
    std::vector<Vector2> out;
    // Without shared data the result is an empty vector, not an error. The script gets its own
    // copy of the x and y of each position.
    if (const SharedSpriteRenderData* data = NativeRef().GetRenderData().PeekSharedData())
    {
        out.reserve(data->vertices.size());
        for (const SpriteVertex& v : data->vertices)
            out.emplace_back(v.pos.x, v.pos.y);
    }
    return out;
}

std::vector<uint16_t> Sprite::get_triangles() const
{
    const SharedSpriteRenderData* data = NativeRef().GetRenderData().PeekSharedData();
    // The indices are copied out unchanged and refer to the vertices in the order get_vertices
    // returns them.
    return data != nullptr ? data->indices : std::vector<uint16_t>();
}

std::vector<Vector2> Sprite::get_uv() const
{
    ::Sprite& native = NativeRef();
    SpriteRenderData& rd = native.GetRenderData();
    // Has to run before the shared data is read below, since the loop copies whatever UVs are
    // stored at that moment.
    rd.CalculateUVsIfNeeded(false, native.GetSourcePivot(), native.GetRect());
    std::vector<Vector2> out;
    if (const SharedSpriteRenderData* data = rd.PeekSharedData())
    {
        out.reserve(data->vertices.size());
        // The order matches get_vertices, so entry i of both lists belongs to the same vertex.
        for (const SpriteVertex& v : data->vertices)
            out.emplace_back(v.uv.x, v.uv.y);
    }
    return out;
}

void Sprite::OverrideGeometry(const std::vector<Vector2>& vertices, const std::vector<uint16_t>& triangles) const
{
    ::Sprite& native = NativeRef();
    // Tested before any conversion, so a refused call logs an error against this sprite's instance
    // ID and leaves the geometry as it was.
    if (!native.CanAccessFromScript())
    {
        ErrorStringObject(Format("Not allowed to override geometry on sprite '%s'", native.GetName()).c_str(),
                          native.GetInstanceID());
        return;
    }
    // The converted points live in a local vector because the native call takes a raw pointer and
    // a count. The indices already have the native element type and are passed straight from the
    // caller's vector.
    const std::vector<Vector2f> points = ToNativeArray(vertices);
    native.OverrideGeometry(points.data(), points.size(), triangles.data(), triangles.size());
}

void Sprite::Register()
{
    // The Object class is looked up by name as the parent, and CppType ties the script class to
    // this wrapper type.
    EngineClassBuilder("OrvaneEngine", "Sprite").Parent(EngineClass("Object")).Sealed().CppType<Sprite>();
}
} // namespace OrvaneEngine
