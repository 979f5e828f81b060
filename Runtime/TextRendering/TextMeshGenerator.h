#pragma once
// The process-wide cache of laid-out text meshes. The same text drawn again with the same
// settings costs a scan; entries not asked for in more than 5 frames are destroyed. Users are
// the text components and the immediate-mode GUI's style drawing and text editing.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/TextRendering/TextAnchor.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class Mesh;

namespace TextRenderingPrivate
{
class Font;

// The vertex channels of a text mesh: position, colour and texture coordinate 0.
constexpr uint32_t kTextMeshChannels = (1u << 0) | (1u << 2) | (1u << 3);
// Snaps a layout coordinate to a whole pixel, halves upward.
inline float RoundTextPixel(float v)
{
    return std::floor(v + 0.5f);
}

class TextMeshGenerator
{
public:
    // The cached or new entry. It stays valid until the next GarbageCollect or Flush; an
    // atlas rebuild inside a later Get only retires it (it leaves the cache and dies at the
    // next GarbageCollect), so an entry held across a second Get is still usable this frame.
    // Null when there is no font and no default font.
    static TextMeshGenerator* Get(const UTF16String& text, Font* font, TextRendering::TextAnchor anchor,
                                  TextRendering::TextAlignment alignment, float wrapWidth, float tabSize,
                                  float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                  float pixelScale, int fontSize, int fontStyle);

    // Destroys entries unused for more than 5 frames, and every retired one.
    static void GarbageCollect();
    // Destroys every entry at once (after a load, at device release, shut-down, clean-up).
    static void Flush();
    // Takes every entry out of the cache; they die at the next GarbageCollect or Flush.
    static void RetireAll();

    // Where the block's top-left goes inside rect (y down).
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;

    // The laid-out text as a mesh, built at the first ask: most entries only measure (sizes,
    // heights, cursor places) and are never drawn. Null when the mesh could not be made.
    Mesh* GetMesh() const;
    const Rectf& GetBounds() const { return m_Bounds; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }

    // Tests: the cached entries in creation order, and the default font reset.
    static const std::vector<TextMeshGenerator*>& GetCachedForTests();
    static void ResetDefaultFontForTests();

    ~TextMeshGenerator();

private:
    TextMeshGenerator() = default;
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;
    void Generate();
    void BuildMesh() const;
    static void Unindex(TextMeshGenerator* entry);

    // What the layout left for the mesh, until the mesh is built from it.
    struct PendingMesh;
    mutable std::unique_ptr<PendingMesh> m_Pending;
    mutable Mesh* m_Mesh = nullptr;
    PPtr<Font> m_Font;
    Rectf m_Bounds;
    int m_Anchor = 0;
    bool m_PixelCorrect = false;
    float m_WrapWidth = 0.0f;
    int m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = true;
    int m_FontSize = 0;
    float m_PixelScale = 1.0f;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color;
    UTF16String m_Text;
    dynamic_array<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
    uint64_t m_Key = 0;      // the cache index's hash of the settings and text
    uint64_t m_Sequence = 0; // creation order, oldest first among equal matches
};

// The built-in "Arial.ttf", kept as an instance id and resolved at each use; null when the
// engine has none.
Font* GetBuiltinDefaultFont();
} // namespace TextRenderingPrivate
