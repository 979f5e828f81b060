/*
 * Lays out text once for each distinct set of text and settings, then answers size, cursor and
 * mesh requests from the kept result. Get hashes the request, searches the index and, on a miss,
 * runs Generate, which records bounds, cursor positions and raw vertices; GetMesh turns those
 * vertices into a mesh when first asked. The entry list owns the entries and the index only points
 * at them, so both must change together. Entries leave by age in GarbageCollect, all at once in
 * Flush, or through the retired list when callers may still hold them. Nothing here locks, so
 * calls belong on the main thread.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace TextRenderingPrivate
{
namespace
{
// Compared with a strict greater-than: an entry last used in frame 10 survives a collection in
// frame 15 and is destroyed in frame 16.
constexpr int kMaxFramesUnused = 5;
constexpr int kGeneratedMeshHideFlags = 61;
// Quads of a 16-bit mesh: the last four indices below 65536 start at 65532.
constexpr uint32_t kMaxTextVertices = 65532;

std::vector<TextMeshGenerator*>& Generators()
{
    // A function-local static is built at first use, so callers do not depend on the order in
    // which source files initialise their globals. The list owns its raw pointers.
    static std::vector<TextMeshGenerator*> generators;
    return generators;
}

// The cache's entries by the hash of every key but anchor and alignment (a caller that does not
// care about the anchor matches any), so a lookup compares only the entries sharing that hash:
// a GUI's frame asks for hundreds of texts, and a scan of the whole list per text made a cold
// frame quadratic in its text count.
std::unordered_multimap<uint64_t, TextMeshGenerator*>& Index()
{
    static std::unordered_multimap<uint64_t, TextMeshGenerator*> index;
    return index;
}

// Entries an atlas rebuild took out of the cache while a caller may still hold them.
std::vector<TextMeshGenerator*>& Retired()
{
    static std::vector<TextMeshGenerator*> retired;
    return retired;
}

// 0 stands for no font found yet.
int s_DefaultFontID = 0;

// Staging arrays that split the interleaved layout vertices into one array a channel. Resizing a
// vector to a smaller count keeps its memory, which is what makes reuse cheap.
struct ChannelScratch
{
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    bool busy = false;
};
ChannelScratch s_ChannelScratch; // main thread only, as the cache is

int CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    // With no time manager every entry is stamped 0 and compared with 0, so none grows old.
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool SameText(const UTF16String& a, const UTF16String& b)
{
    // Lengths are compared first, so the text pointers of two empty strings are never read.
    return a.length == b.length && (a.length == 0 || std::equal(a.text, a.text + a.length, b.text));
}

bool SameColor(ColorRGBA32 a, ColorRGBA32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Folds one value into a running hash. The result depends on the order of the calls, so two
// settings with swapped values normally give different keys. Unequal requests can still collide,
// which is why Get compares the fields as well.
uint64_t Mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Equal floats hash alike: both zeros give one value (a NaN matches nothing anyway).
uint64_t FloatBits(float v)
{
    return v == 0.0f ? 0u : std::bit_cast<uint32_t>(v);
}

void DestroyAll(std::vector<TextMeshGenerator*>& list)
{
    // Destroying a mesh may notify other objects; take the list first so nothing sees a
    // half-emptied one.
    std::vector<TextMeshGenerator*> dying;
    dying.swap(list);
    for (TextMeshGenerator* entry : dying)
        delete entry;
}
} // namespace

Font* GetBuiltinDefaultFont()
{
    // The id stops resolving when the font is destroyed; the built-in resource is then looked up
    // again. A failed lookup stores 0, so the next call searches once more.
    if (Font* font = dynamic_object_cast<Font>(InstanceIDToObject(s_DefaultFontID)); font != nullptr)
        return font;
    Font* builtin = dynamic_object_cast<Font>(FindFontBuiltinResource(Font::kClassID, "Arial.ttf"));
    s_DefaultFontID = builtin != nullptr ? builtin->GetInstanceID() : 0;
    return builtin;
}

void TextMeshGenerator::ResetDefaultFontForTests()
{
    s_DefaultFontID = 0;
}

const std::vector<TextMeshGenerator*>& TextMeshGenerator::GetCachedForTests()
{
    return Generators();
}

struct TextMeshGenerator::PendingMesh
{
    dynamic_array<UI::UIVertex> vertices;
    std::vector<std::vector<uint16_t>> indices; // one list a material
};

// Defined after PendingMesh because destroying the unique_ptr member needs the complete type. The
// entry owns its mesh, so a pointer from GetMesh dies with the entry.
TextMeshGenerator::~TextMeshGenerator()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

TextMeshGenerator* TextMeshGenerator::Get(const UTF16String& text, Font* font, TextRendering::TextAnchor anchor,
                                          TextRendering::TextAlignment alignment, float wrapWidth, float tabSize,
                                          float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                          float pixelScale, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    if (font == nullptr)
        return nullptr;

    bool overrideRequested = false;
    if (!font->IsDynamic())
    {
        // Size and style are zeroed before hashing, so requests that differ only in these share
        // one entry for a non-dynamic font. The flag remembers the request for the warning, which
        // is given only when a new entry is made and not at each cache hit.
        overrideRequested = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    // Capped before hashing, so all sizes above the limit share the entry of the limit itself.
    fontSize = std::min(fontSize, kMaxFontSize);
    int anchorValue = static_cast<int>(anchor);
    int alignmentValue = static_cast<int>(alignment);
    // Automatic alignment follows the anchor's column: anchor 5 gives 5 % 3 = 2, right-aligned. An
    // anchor outside 0 to 8 has no column, and the value stays automatic.
    if (alignmentValue == TextRendering::kAuto && anchorValue >= 0 && anchorValue <= 8)
        alignmentValue = anchorValue % 3;

    const int fontID = font->GetInstanceID();
    const int frame = CurrentFrame();
    uint64_t key = 0xcbf29ce484222325ull;
    for (int i = 0; i < text.length; ++i)
        key = (key ^ text.text[i]) * 0x100000001b3ull;
    key = Mix(key, uint32_t(fontID));
    // Two floats fill one 64-bit value; FloatBits returns 64 bits, so the shift by 32 is defined.
    key = Mix(key, FloatBits(wrapWidth) | FloatBits(tabSize) << 32);
    key = Mix(key, FloatBits(lineSpacing) | FloatBits(pixelScale) << 32);
    // The casts to 32 bits keep a negative number in its own half. Widened directly, -1 would set
    // all 64 bits and hide the other setting.
    key = Mix(key, uint32_t(fontSize) | uint64_t(uint32_t(fontStyle)) << 32);
    key = Mix(key, uint64_t(richText) | uint64_t(pixelCorrect) << 1 | uint64_t(color.r) << 8 | uint64_t(color.g) << 16 |
                       uint64_t(color.b) << 24 | uint64_t(color.a) << 32);
    // Of several matches (entries that differ only in the anchor), the oldest wins.
    TextMeshGenerator* found = nullptr;
    const auto [first, last] = Index().equal_range(key);
    for (auto it = first; it != last; ++it)
    {
        TextMeshGenerator* entry = it->second;
        // The multimap does not promise creation order among equal keys, so the sequence number
        // decides.
        if (found != nullptr && found->m_Sequence < entry->m_Sequence)
            continue;
        if (entry->m_Font.GetInstanceID() != fontID)
            continue;
        // A caller that does not care about the anchor skips the alignment test as well.
        if (anchorValue != TextRendering::kDontCare &&
            (entry->m_Anchor != anchorValue || entry->m_Alignment != alignmentValue))
            continue;
        // Exact comparison: a NaN setting matches no entry, not even its own, so such a request
        // lays out anew at each call.
        if (entry->m_WrapWidth != wrapWidth || entry->m_TabSize != tabSize || entry->m_LineSpacing != lineSpacing ||
            entry->m_PixelScale != pixelScale)
            continue;
        if (!SameText(entry->m_Text, text))
            continue;
        if (entry->m_FontSize != fontSize || entry->m_FontStyle != fontStyle || entry->m_RichText != richText ||
            entry->m_PixelCorrect != pixelCorrect || !SameColor(entry->m_Color, color))
            continue;
        found = entry;
    }
    if (found != nullptr)
    {
        // This stamp is what keeps an entry in use from being collected.
        found->m_LastUsedFrame = frame;
        return found;
    }

    if (overrideRequested)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    auto* entry = new TextMeshGenerator();
    // All settings and the text must be in place before Generate, which reads them from the entry.
    entry->m_Font = font;
    entry->m_Anchor = anchorValue == TextRendering::kDontCare ? 0 : anchorValue;
    entry->m_Alignment = alignmentValue;
    entry->m_PixelCorrect = pixelCorrect;
    entry->m_WrapWidth = wrapWidth;
    entry->m_LineSpacing = lineSpacing;
    entry->m_TabSize = tabSize;
    entry->m_RichText = richText;
    entry->m_FontSize = fontSize;
    entry->m_PixelScale = pixelScale;
    entry->m_FontStyle = fontStyle;
    entry->m_Color = color;
    entry->m_Text.CopyString(text);
    // The entry joins the cache only after its layout: an atlas rebuild during the layout
    // retires the others and rebuilds text meshes, which may append entries of their own.
    entry->Generate();
    entry->m_LastUsedFrame = CurrentFrame();
    entry->m_Key = key;
    static uint64_t s_NextSequence = 0;
    // Numbered after the layout, so entries made during it get lower numbers, in step with their
    // places in the list.
    entry->m_Sequence = s_NextSequence++;
    Generators().push_back(entry);
    Index().emplace(key, entry);
    return entry;
}

void TextMeshGenerator::Generate()
{
    Font* font = m_Font;
    // A font that no longer resolves leaves empty bounds and nothing pending, so GetMesh returns
    // null.
    if (font == nullptr)
        return;
    auto pending = std::make_unique<PendingMesh>();
    dynamic_array<UI::UIVertex>& vertices = pending->vertices;
    // Four vertices a character and one quad more: 5 characters reserve 24 vertices. The generator
    // gets a pointer to this array.
    vertices.resize_initialized(static_cast<size_t>(m_Text.length) * 4 + 4, UI::UIVertex());
    // Converting a NaN or an out-of-range float to int is undefined, so non-finite values become 0
    // and the rest are clamped first. The fraction is dropped: 4.7 gives 4.
    const int tabSize = std::isfinite(m_TabSize) ? static_cast<int>(std::clamp(m_TabSize, -1.0e6f, 1.0e6f)) : 0;
    NativeTextGenerator generator(m_Text, font, m_Color, m_FontSize, 1.0f, Vector2f(m_WrapWidth, FLT_MAX), m_RichText,
                                  m_FontStyle, m_LineSpacing, m_Alignment, tabSize, m_PixelCorrect, m_PixelScale, 1.0f,
                                  false, false, &vertices);
    generator.Setup();
    generator.ProcessString();
    m_Bounds = generator.GetBounds();

    // At least one index list is kept, so the mesh has a submesh even when the generator reports
    // no material.
    const int materials = std::clamp(generator.GetMaterialCount(), 1, kMaxTextMaterials);
    pending->indices.resize(static_cast<size_t>(materials));
    for (int m = 0; m < materials; ++m)
        pending->indices[static_cast<size_t>(m)] = generator.GetIndices(m);
    m_Pending = std::move(pending);

    const std::vector<Vector2f>& cursor = generator.GetCursorPositions();
    // The positions are copied because the generator is local and its reference ends with this
    // function.
    m_CursorPositions.assign(cursor.begin(), cursor.end());
}

Mesh* TextMeshGenerator::GetMesh() const
{
    if (m_Pending != nullptr)
        BuildMesh();
    return m_Mesh;
}

void TextMeshGenerator::BuildMesh() const
{
    // Taken first: a mesh that cannot be made is not tried again at every ask.
    std::unique_ptr<PendingMesh> pending = std::move(m_Pending);
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Mesh == nullptr)
            return;
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(kGeneratedMeshHideFlags);
    }
    else
        m_Mesh->Clear(true);

    const dynamic_array<UI::UIVertex>& vertices = pending->vertices;
    // A text of 20000 characters reserves 80004 vertices; only the first 65532, which are 16383
    // quads, reach the mesh.
    const uint32_t count = std::min(static_cast<uint32_t>(vertices.size()), kMaxTextVertices);
    const uint32_t channels = kTextMeshChannels;
    m_Mesh->ResizeVertices(count, channels);
    // The channel copies come from arrays kept between builds: a GUI's first frame draws
    // hundreds of texts, and three fresh arrays each cost more than the copy. A build that runs
    // while another holds them (none does today) uses its own.
    ChannelScratch own;
    ChannelScratch& scratch = s_ChannelScratch.busy ? own : s_ChannelScratch;
    scratch.busy = true;
    scratch.positions.resize(count);
    scratch.colors.resize(count);
    scratch.uvs.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const UI::UIVertex& v = vertices[i];
        scratch.positions[i] = Vector3f(v.position[0], v.position[1], v.position[2]);
        scratch.colors[i] = v.color;
        scratch.uvs[i] = Vector2f(v.uv0[0], v.uv0[1]);
    }
    m_Mesh->SetVertices(scratch.positions.data(), count);
    m_Mesh->SetColors(scratch.colors.data(), count);
    m_Mesh->SetUv(0, scratch.uvs.data(), count);
    // Released only after the last of the three setters has been given its array; a nested build
    // before this point would overwrite the data.
    scratch.busy = false;

    const int materials = static_cast<int>(pending->indices.size());
    // One submesh a material, set before any indices. A material without indices keeps its empty
    // submesh, so submesh numbers still equal material numbers.
    m_Mesh->SetSubMeshCount(materials, false);
    for (int m = 0; m < materials; ++m)
    {
        const std::vector<uint16_t>& indices = pending->indices[static_cast<size_t>(m)];
        if (!indices.empty())
            m_Mesh->SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), m, kPrimitiveTriangles,
                                      Mesh::k16BitIndices);
    }
    const float w = m_Bounds.width, h = m_Bounds.height;
    // The box takes a centre and half sizes: x = -5 and width 10 give centre 0 and half size 5. It
    // comes from the layout bounds and is flat in z.
    m_Mesh->SetBounds(
        AABB(Vector3f(m_Bounds.x + w / 2.0f, m_Bounds.y + h / 2.0f, 0.0f), Vector3f(w / 2.0f, h / 2.0f, 0.0f)));
    m_Mesh->SetChannelsDirty(channels, false);
}

void TextMeshGenerator::Unindex(TextMeshGenerator* entry)
{
    // Several entries may share a key, so the one to remove is found by its address. The return
    // right after the erase matters, as the erased iterator cannot be advanced.
    const auto [first, last] = Index().equal_range(entry->m_Key);
    for (auto it = first; it != last; ++it)
        if (it->second == entry)
        {
            Index().erase(it);
            return;
        }
}

void TextMeshGenerator::GarbageCollect()
{
    DestroyAll(Retired());
    std::vector<TextMeshGenerator*>& generators = Generators();
    const int frame = CurrentFrame();
    // Walking backwards means an erase shifts only entries already visited. The decrement happens
    // inside the test, so the unsigned index stops cleanly at 0.
    for (size_t i = generators.size(); i-- > 0;)
    {
        TextMeshGenerator* entry = generators[i];
        if (frame - entry->m_LastUsedFrame > kMaxFramesUnused)
        {
            generators.erase(generators.begin() + static_cast<std::ptrdiff_t>(i));
            // The entry leaves both containers before it is deleted: Unindex reads its key, and
            // destroying its mesh may notify code that looks at the cache.
            Unindex(entry);
            delete entry;
        }
    }
}

void TextMeshGenerator::Flush()
{
    DestroyAll(Retired());
    // Cleared before the entries die, so a lookup during their destruction cannot find a dangling
    // pointer.
    Index().clear();
    DestroyAll(Generators());
}

void TextMeshGenerator::RetireAll()
{
    std::vector<TextMeshGenerator*>& generators = Generators();
    std::vector<TextMeshGenerator*>& retired = Retired();
    // Appended and not swapped, since several rebuilds may happen before the next collection.
    // Nothing is deleted here, so held pointers stay valid.
    retired.insert(retired.end(), generators.begin(), generators.end());
    generators.clear();
    Index().clear();
}

Vector2f TextMeshGenerator::GetTextOffset(const Rectf& rect) const
{
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Anchors count along rows of three: 5 is column 2, row 1. Only the height of the text is
    // subtracted below, because alignment already places the lines around x = 0. For y = 10,
    // height 40 and text height 20, the middle row gives 20 and the bottom row 30.
    const int column = m_Anchor % 3, row = m_Anchor / 3;
    float x = rect.x;
    if (column == 1)
        x = rect.x + rect.width / 2.0f;
    else if (column == 2)
        x = rect.x + rect.width;
    float y = rect.y;
    if (row == 1)
        y = ((rect.y + (rect.y + rect.height)) - m_Bounds.height) / 2.0f;
    else if (row == 2)
        y = rect.y + rect.height - m_Bounds.height;
    if (m_PixelCorrect)
    {
        x = RoundTextPixel(x);
        y = RoundTextPixel(y);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int index) const
{
    if (index < 0)
        index = 0;
    else
    {
        index = std::min(index, m_Text.length);
        // The test first holds at index 16383, where 4 * 16383 + 4 = 65536. The 64-bit product
        // cannot overflow for a very long text.
        if (4 * static_cast<int64_t>(index) + 4 >= 65536)
            index = kMaxTextGeneratorCharacters;
    }
    // A truncating layout keeps fewer positions than the text has characters.
    if (m_CursorPositions.empty())
        return GetTextOffset(rect);
    // At least one position exists here, so the clamped index is valid.
    index = std::min(index, static_cast<int>(m_CursorPositions.size()) - 1);
    return m_CursorPositions[static_cast<size_t>(index)] + GetTextOffset(rect);
}

int TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    // Cursor positions are relative to the text block, so the point is moved into the same space.
    const Vector2f p = point - GetTextOffset(rect);
    const Font* font = m_Font;
    float h = 0.0f;
    if (font != nullptr)
    {
        h = font->GetLineSpacing();
        // Line height scales with the requested size: spacing 18 at font size 16 becomes 36 at
        // size 32. Size 0 means the font's own, and the second test avoids a division by zero.
        if (m_FontSize != 0 && font->GetFontSize() != 0)
            h = font->GetLineSpacing() * static_cast<float>(std::min(m_FontSize, kMaxFontSize)) /
                static_cast<float>(font->GetFontSize());
    }
    if (m_PixelCorrect)
        h = RoundTextPixel(h);
    const int n = static_cast<int>(m_CursorPositions.size());
    // Binary search, which relies on positions running line by line downward and left to right
    // within a line.
    int lo = 0, hi = n - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) >> 1;
        const Vector2f c = m_CursorPositions[static_cast<size_t>(mid)];
        // A position's y is the top of its line, which covers y up to but not including y + h.
        // With h = 20, a line at 20 takes points from 20 to just under 40.
        if (c.y <= p.y - h)
            lo = mid + 1;
        else if (c.y > p.y)
            hi = mid - 1;
        else
        {
            const float nextX = mid + 1 < n && m_CursorPositions[static_cast<size_t>(mid + 1)].y == c.y
                                    ? m_CursorPositions[static_cast<size_t>(mid + 1)].x
                                    : 10000.0f;
            if ((c.x + nextX) / 2.0f < p.x)
            {
                lo = mid + 1;
                continue;
            }
            const float previousX = mid - 1 >= 0 && m_CursorPositions[static_cast<size_t>(mid - 1)].y == c.y
                                        ? m_CursorPositions[static_cast<size_t>(mid - 1)].x
                                        : -10000.0f;
            if ((c.x + previousX) / 2.0f <= p.x)
                return mid;
            hi = mid - 1;
        }
    }
    // Without a hit, hi is the last position before the point: the final one when the point is
    // below all lines, and -1, raised to 0, when it is above them or there are no positions.
    return std::max(hi, 0);
}
} // namespace TextRenderingPrivate
