/*
 * Makes a sprite in the shape of a collider and recolours sprites whose objects enter a trigger.
 * SampleSprite2D::Start chooses size, scale, pivot and pixels by m_Shape, and all shapes then
 * share one tail that builds the texture, the sprite and the renderer's settings. The trigger
 * later overwrites the renderer colour which that tail set. Registration exposes the stored fields
 * by name and offset, so the structs and the field lists must change together.
 */
#include "scripting-api/SamplePhysics2DTrigger.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/SpriteRendererRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Samples
{
namespace Physics2DSampleDetail
{
constexpr float kPolygonPixelsPerUnit = 32.0f;
// Used as the pixels per unit too, so the disc is one unit across whatever the value.
constexpr int kDiscSize = 64;
// Bounds of what the sample draws: an outline larger than this is not a sample's.
constexpr int kMaxPolygonPixels = 1024;
// Each pixel tests every edge: a sample's outline has a handful of points.
constexpr size_t kMaxPolygonPoints = 256;

// Even-odd test: it counts the edges that a ray from the point towards +x crosses, and an odd
// count is inside. In a square from (0,0) to (2,2) the point (1,1) crosses only the right edge, so
// it is inside. Where a path overlaps itself, doubly covered areas count as outside.
bool InsidePath(const Polygon2D::Path& path, float x, float y)
{
    bool inside = false;
    const size_t n = path.size();
    // j trails i by one and starts at the last point, which closes the outline. For an empty path
    // n - 1 wraps, but the loop never runs and the answer is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[j];
        // The first half passes only edges with ends on different sides of y. That keeps level
        // edges out, so the division never has a zero divisor, and a corner exactly on the ray is
        // not counted twice.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Sets the parent and also gives back the engine image, which the callers need for the field
// types. Until this has run their image pointer is null.
void MonoBehaviourClass(ManagedClassBuilder& builder, MonoImage*& engine)
{
    engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    builder.Parent(mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour"));
}

// The attribute list that marks a field as stored. If the attribute class is not found the list is
// empty, and the fields are added without it.
std::vector<MonoCustomAttribute> Stored(MonoImage* engine)
{
    std::vector<MonoCustomAttribute> stored;
    if (MonoClass* serializeField = mono_class_from_name(engine, "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    return stored;
}
} // namespace Physics2DSampleDetail

void SampleSprite2D::Start()
{
    using OrvaneEngine::Color32;
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    SpriteRenderer* renderer = go != nullptr ? go->QueryComponent<SpriteRenderer>() : nullptr;
    if (renderer == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleSprite2D: no SpriteRenderer on its object to draw with");
        return;
    }

    // The square's values, 4 pixels at 4 per unit, so one unit wide. The other shapes replace
    // them; an m_Shape that is neither disc nor polygon keeps them.
    int width = 4;
    int height = 4;
    float pixelsPerUnit = 4.0f;
    OrvaneEngine::Vector2 pivot(0.5f, 0.5f);
    std::vector<Color32> pixels;
    const Color32 opaque(255, 255, 255, 255);
    const Color32 clear(0, 0, 0, 0);
    if (m_Shape == kDisc)
    {
        width = height = Physics2DSampleDetail::kDiscSize;
        pixelsPerUnit = static_cast<float>(Physics2DSampleDetail::kDiscSize);
        const float r = 0.5f * Physics2DSampleDetail::kDiscSize;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Measured from the pixel's centre, which keeps the disc symmetric. In the row at
                // y 31, x 0 gives -31.5 and -0.5, 992.5 against 1024, so opaque; the corner pixel
                // gives 1984.5 and stays clear.
                const float dx = static_cast<float>(x) + 0.5f - r;
                const float dy = static_cast<float>(y) + 0.5f - r;
                pixels.push_back(dx * dx + dy * dy <= r * r ? opaque : clear);
            }
    }
    else if (m_Shape == kPolygon)
    {
        const auto* polygon = go->QueryComponent<PolygonCollider2D>();
        // The order matters: path 0 may be read only once the path count is known not to be zero.
        if (polygon == nullptr || polygon->GetPoly().GetPathCount() == 0 || polygon->GetPoly().GetPath(0).size() < 3 ||
            polygon->GetPoly().GetPath(0).size() > Physics2DSampleDetail::kMaxPolygonPoints)
        {
            OrvaneEngine::Debug::LogWarning(
                "SampleSprite2D: no polygon collider path of 3 to 256 points on its object to draw");
            return;
        }
        // A copy, because the offset is added to its points below and the collider must keep its
        // own.
        Polygon2D::Path path = polygon->GetPoly().GetPath(0);
        const Vector2f offset = polygon->GetOffset();
        float minX = path[0].x + offset.x, maxX = minX, minY = path[0].y + offset.y, maxY = minY;
        for (Vector2f& p : path)
        {
            p += offset;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        pixelsPerUnit = Physics2DSampleDetail::kPolygonPixelsPerUnit;
        // Rounded up so no part of the outline is cut off. The pivot is a fraction of this rounded
        // width: for x from -1 to 1.01 the span is 64.32, so 65 pixels, and the pivot lies at
        // 32/65.
        const float spanX = std::ceil((maxX - minX) * pixelsPerUnit);
        const float spanY = std::ceil((maxY - minY) * pixelsPerUnit);
        // Written as a negated range so that NaN, which fails every comparison, is refused too. It
        // must come before the casts to int. The upper limit allows 32 units a side.
        if (!(spanX >= 1.0f && spanX <= Physics2DSampleDetail::kMaxPolygonPixels && spanY >= 1.0f &&
              spanY <= Physics2DSampleDetail::kMaxPolygonPixels))
        {
            OrvaneEngine::Debug::LogWarning("SampleSprite2D: the polygon is too large or too thin to draw");
            return;
        }
        width = static_cast<int>(spanX);
        height = static_cast<int>(spanY);
        // The collider's origin is the sprite's pivot, so sprite and collider share the transform.
        pivot = OrvaneEngine::Vector2(-minX * pixelsPerUnit / spanX, -minY * pixelsPerUnit / spanY);
        // Rows run upwards from minY, the bottom-first order SetPixels32 expects. Samples are
        // taken at pixel centres: with minX -1 the first lies at -0.984375.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float px = minX + (static_cast<float>(x) + 0.5f) / pixelsPerUnit;
                const float py = minY + (static_cast<float>(y) + 0.5f) / pixelsPerUnit;
                pixels.push_back(Physics2DSampleDetail::InsidePath(path, px, py) ? opaque : clear);
            }
    }
    else
        pixels.assign(static_cast<size_t>(width * height), opaque);

    // Kept in fields, as the sprite goes on using the texture after Start has returned.
    // SetPixels32 changes only the pixels in memory; Apply makes them reach the drawn texture.
    m_Texture = Scripting::New<OrvaneEngine::Texture2D>(width, height);
    m_Texture->set_wrapMode(OrvaneEngine::TextureWrapMode::Clamp);
    m_Texture->SetPixels32(pixels);
    m_Texture->Apply();
    // The rect covers the whole texture and the mesh is a plain rectangle, so the clear pixels
    // alone give the visible shape.
    m_Sprite = OrvaneEngine::Sprite::Create(
        m_Texture.Get(), OrvaneEngine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), pivot,
        pixelsPerUnit, 0, OrvaneEngine::SpriteMeshType::FullRect);
    const OrvaneEngine::SpriteRendererRef handle = OrvaneEngine::SpriteRendererRef::From(renderer);
    handle.set_sprite(m_Sprite.Get());
    // The opaque pixels are white, so multiplying by this colour shows it unchanged.
    handle.set_color(m_Color);
}

// The tint replaces the colour and nothing here puts the old one back, so it stays after the other
// object leaves. An object without a sprite renderer is still logged.
void SamplePhysics2DTrigger::OnTriggerEnter2D(MonoObject* other)
{
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(other);
    if (go == nullptr)
        return;
    if (SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>())
        OrvaneEngine::SpriteRendererRef::From(renderer).set_color(m_Tint);
    OrvaneEngine::Debug::Log("SamplePhysics2DTrigger: " + std::string(go->GetName()) + " entered");
}

MonoClass* RegisterSampleSprite2D(MonoImage* image)
{
    ManagedClassBuilder builder(image, "Samples", "SampleSprite2D");
    MonoImage* engine = nullptr;
    Physics2DSampleDetail::MonoBehaviourClass(builder, engine);
    builder.CppType<SampleSprite2D>().Method<&SampleSprite2D::Start>("Start");
    const std::vector<MonoCustomAttribute> stored = Physics2DSampleDetail::Stored(engine);
    builder.AddField({"m_Color", MONO_TYPE_VALUETYPE, mono_class_from_name(engine, "OrvaneEngine", "Color"),
                      ORVANE_SCRIPT_FIELD_OFFSET(SampleSprite2D, m_Color), FIELD_ATTRIBUTE_PUBLIC, stored});
    // Registered as a plain Int32 to match the int32_t member; the offset is only right while the
    // two have the same size.
    builder.AddField({"m_Shape", MONO_TYPE_I4, mono_class_from_name(mono_get_corlib(), "System", "Int32"),
                      ORVANE_SCRIPT_FIELD_OFFSET(SampleSprite2D, m_Shape), FIELD_ATTRIBUTE_PUBLIC, stored});
    return builder.Get();
}

// Same order as above: MonoBehaviourClass must fill the engine image before Color and the
// attribute are looked up in it.
MonoClass* RegisterSamplePhysics2DTrigger(MonoImage* image)
{
    ManagedClassBuilder builder(image, "Samples", "SamplePhysics2DTrigger");
    MonoImage* engine = nullptr;
    Physics2DSampleDetail::MonoBehaviourClass(builder, engine);
    builder.CppType<SamplePhysics2DTrigger>().Method<&SamplePhysics2DTrigger::OnTriggerEnter2D>("OnTriggerEnter2D");
    builder.AddField({"m_Tint", MONO_TYPE_VALUETYPE, mono_class_from_name(engine, "OrvaneEngine", "Color"),
                      ORVANE_SCRIPT_FIELD_OFFSET(SamplePhysics2DTrigger, m_Tint), FIELD_ATTRIBUTE_PUBLIC,
                      Physics2DSampleDetail::Stored(engine)});
    return builder.Get();
}
} // namespace Samples
