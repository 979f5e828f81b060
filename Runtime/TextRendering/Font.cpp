#include "Runtime/TextRendering/Font.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/DynamicFontData.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/TextSizeConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

namespace TextRenderingPrivate
{
namespace
{
constexpr int kFontAsciiTableSize = 256;
constexpr int kClassFontShader = 48;
// Largest glyph grid a legacy font may declare: more cells than 16-bit codes make no sense.
constexpr long long kMaxGridCells = 65536;
// Largest pixel height handed to FreeType, whatever size and scale ask for.
constexpr float kMaxRasterPixels = 1024.0f;
// Records the cache takes out of order before they are merged into its sorted run: each such
// insert shifts only this many, and a merge moves the whole cache once.
constexpr size_t kCacheRecentRunLimit = 32;
// Slots remembering where a key's record was last found in the sorted cache.
constexpr size_t kRecordSlots = 2048;
size_t RecordSlot(unsigned glyph, int size, unsigned style)
{
    return (glyph * 0x9E3779B1u ^ static_cast<unsigned>(size) * 0x85EBCA77u ^ style * 0xC2B2AE3Du) >> (32 - 11) &
           (kRecordSlots - 1);
}
// Words of the set of glyph numbers the cache holds: one bit for each of 65,536.
constexpr size_t kCacheGlyphWords = 65536 / 64;

FT_Bitmap s_FontConversionBitmap;
bool s_FontConversionBitmapCreated = false;

int CurrentFontFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(Font, false)

Font::Font(MemLabelIdentifier label, ObjectCreationMode mode)
    : TextRendering::Font(label, mode), m_AsciiCharacterTable(kFontAsciiTableSize),
      m_DynamicData(std::make_unique<DynamicFontData>())
{
    ResetPackingData();
}

Font::~Font()
{
    // Faces close before the containers they were opened from go.
    m_DynamicData.reset();
}

void Font::Reset()
{
    Super::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
}

void Font::InitializeClass()
{
    GetFontsManager::StaticInitialize();
    InitializeFreeType();
    RegisterAllowNameConversion("CharacterInfo", "width", "advance");
}

void Font::CleanupClass()
{
    if (s_FontConversionBitmapCreated)
    {
        FT_Bitmap_Done(GetFreeTypeLibrary(), &s_FontConversionBitmap);
        s_FontConversionBitmapCreated = false;
    }
    CleanupFreeType();
    GetFontsManager::StaticDestroy();
}

void Font::GetOSFontNames(std::vector<std::string>& out)
{
    TextRenderingPrivate::GetOSFontNames(out);
}

Orvane::Material* Font::GetMaterial() const
{
    return m_DefaultMaterial;
}

void Font::SetMaterial(Orvane::Material* material)
{
    m_DefaultMaterial = material;
}

// ---- lookups

unsigned Font::GetGlyphNo(unsigned ch) const
{
    if (m_ConvertCase == 1 && ch >= 'a' && ch <= 'z')
        ch -= 32;
    else if (m_ConvertCase == 2 && ch >= 'A' && ch <= 'Z')
        ch += 32;
    return ch - static_cast<unsigned>(m_AsciiStartOffset);
}

void Font::NormalizeSizeAndStyle(int& size, unsigned& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

const CharacterInfo* Font::FindRecord(unsigned glyph, int size, unsigned style) const
{
    // Layout asks for the same few characters over and over; a slot remembers where the last
    // search for its key ended. Insertions shift the records, so a slot is only a guess that the
    // record's own key confirms.
    const size_t slot = RecordSlot(glyph, size, style);
    if (!m_RecordSlots.empty())
    {
        const uint32_t guess = m_RecordSlots[slot];
        if (guess < m_CharacterCache.size())
        {
            const CharacterInfo& info = m_CharacterCache[guess];
            if (info.index == glyph && info.size == size && info.style == style)
                return &info;
        }
    }
    // A glyph number no record has needs no search.
    const uint32_t low = glyph & 0xFFFFu;
    if (m_CacheGlyphBits.empty() || (m_CacheGlyphBits[low >> 6] >> (low & 63) & 1) == 0)
        return nullptr;
    CharacterInfo key;
    key.index = glyph;
    key.size = size;
    key.style = style;
    const auto sortedEnd = m_CharacterCache.begin() + static_cast<ptrdiff_t>(m_CacheSortedEnd);
    auto it = std::lower_bound(m_CharacterCache.begin(), sortedEnd, key);
    if (it == sortedEnd || key < *it)
    {
        it = std::lower_bound(sortedEnd, m_CharacterCache.end(), key);
        if (it == m_CharacterCache.end() || key < *it)
            return nullptr;
    }
    if (m_RecordSlots.empty())
        m_RecordSlots.assign(kRecordSlots, UINT32_MAX);
    m_RecordSlots[slot] = static_cast<uint32_t>(it - m_CharacterCache.begin());
    return &*it;
}

void Font::IndexRecordSlots() const
{
    MergeCacheRuns();
    if (m_CharacterCache.empty())
        return;
    if (m_RecordSlots.empty())
        m_RecordSlots.assign(kRecordSlots, UINT32_MAX);
    for (size_t k = 0; k < m_CharacterCache.size(); ++k)
    {
        const CharacterInfo& info = m_CharacterCache[k];
        m_RecordSlots[RecordSlot(info.index, info.size, info.style)] = static_cast<uint32_t>(k);
    }
}

const CharacterInfo* Font::LookupRecord(unsigned ch, int size, unsigned style) const
{
    NormalizeSizeAndStyle(size, style);
    const unsigned glyph = GetGlyphNo(ch);
    if (glyph < kFontAsciiTableSize && size == 0 && style == 0)
        return &m_AsciiCharacterTable[glyph];
    return FindRecord(glyph, size, style);
}

void Font::GetCharacterRenderInfo(unsigned ch, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* info = LookupRecord(ch, size, style);
    if (info == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

float Font::GetCharacterAdvance(unsigned ch, int size, unsigned style) const
{
    const CharacterInfo* info = LookupRecord(ch, size, style);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

void Font::GetCharacterLayoutInfo(unsigned ch, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped,
                                  float& advance) const
{
    if (!IsDynamic() && ((size != 0 && size != m_FontSize) || style != 0))
    {
        // Each of the two lookups reports the refused override.
        GetCharacterRenderInfo(ch, size, style, vert, uv, flipped);
        advance = GetCharacterAdvance(ch, size, style);
        return;
    }
    const CharacterInfo* info = LookupRecord(ch, size, style);
    if (info == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        advance = 0.0f;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
    advance = info->advance * m_Tracking;
}

int Font::CurrentFrame()
{
    return CurrentFontFrame();
}

bool Font::HasCharacterInTexture(unsigned ch, int size, unsigned style)
{
    return HasCharacterInTexture(ch, size, style, CurrentFontFrame());
}

bool Font::HasCharacterInTexture(unsigned ch, int size, unsigned style, int frame)
{
    NormalizeSizeAndStyle(size, style);
    const unsigned glyph = GetGlyphNo(ch);
    CharacterInfo* info = nullptr;
    if (glyph < kFontAsciiTableSize && size == 0 && style == 0 && m_AsciiCharacterTable[glyph].advance != 0.0f)
        info = &m_AsciiCharacterTable[glyph];
    else
        info = const_cast<CharacterInfo*>(FindRecord(glyph, size, style));
    if (info == nullptr)
        return false;
    info->lastUsedFrame = frame;
    return true;
}

bool Font::HasCharacter(unsigned ch, int size, unsigned style)
{
    return IsDynamic() ? HasCharacterDynamic(ch) : HasCharacterInTexture(ch, size, style);
}

int Font::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width, int size, unsigned style)
{
    if (text.length <= 0)
        return 0;
    float sum = 0.0f;
    for (int i = 0; i < text.length; ++i)
    {
        const float advance = GetCharacterAdvance(text.text[i], size, style);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return text.length;
}

// ---- cache maintenance

void Font::AddRectToCache(CharacterInfo& info)
{
    if (info.index >= kFontAsciiTableSize || info.size != 0 || info.style != 0)
    {
        if (m_CacheGlyphBits.empty())
            m_CacheGlyphBits.assign(kCacheGlyphWords, 0);
        const uint32_t low = info.index & 0xFFFFu;
        if (m_CacheSortedEnd == m_CharacterCache.size() && (m_CharacterCache.empty() || m_CharacterCache.back() < info))
        {
            // Past every record, as a text's characters mostly come: the sorted run grows at its
            // end, without a search.
            m_CacheGlyphBits[low >> 6] |= uint64_t(1) << (low & 63);
            m_CharacterCache.push_back(info);
            ++m_CacheSortedEnd;
            return;
        }
        const auto sortedEnd = m_CharacterCache.begin() + static_cast<ptrdiff_t>(m_CacheSortedEnd);
        const auto inSorted = std::lower_bound(m_CharacterCache.begin(), sortedEnd, info);
        if (inSorted != sortedEnd && !(info < *inSorted))
            return; // the first record of a key stays
        const auto inRecent = std::lower_bound(sortedEnd, m_CharacterCache.end(), info);
        if (inRecent != m_CharacterCache.end() && !(info < *inRecent))
            return;
        m_CacheGlyphBits[low >> 6] |= uint64_t(1) << (low & 63);
        m_CharacterCache.insert(inRecent, info);
        if (m_CharacterCache.size() - m_CacheSortedEnd > kCacheRecentRunLimit)
            MergeCacheRuns();
        return;
    }
    m_AsciiCharacterTable[info.index] = info;
}

CharacterInfo* Font::AppendedRecordSlot(unsigned index, int size, unsigned style)
{
    if (index < kFontAsciiTableSize && size == 0 && style == 0)
        return &m_AsciiCharacterTable[index];
    if (m_CacheSortedEnd != m_CharacterCache.size())
        return nullptr;
    if (!m_CharacterCache.empty())
    {
        // Past every record, or left to AddRectToCache.
        const CharacterInfo& last = m_CharacterCache.back();
        if (last.index != index ? last.index > index : last.size != size ? last.size > size : last.style >= style)
            return nullptr;
    }
    if (m_CacheGlyphBits.empty())
        m_CacheGlyphBits.assign(kCacheGlyphWords, 0);
    const uint32_t low = index & 0xFFFFu;
    m_CacheGlyphBits[low >> 6] |= uint64_t(1) << (low & 63);
    CharacterInfo& appended = m_CharacterCache.emplace_back();
    ++m_CacheSortedEnd;
    return &appended;
}

void Font::MergeCacheRuns() const
{
    if (m_CacheSortedEnd == m_CharacterCache.size())
        return;
    std::inplace_merge(m_CharacterCache.begin(), m_CharacterCache.begin() + static_cast<ptrdiff_t>(m_CacheSortedEnd),
                       m_CharacterCache.end());
    m_CacheSortedEnd = m_CharacterCache.size();
}

void Font::CacheRects()
{
    RebuildLookups(nullptr, nullptr);
}

void Font::RebuildLookups(void (*update)(void* context, CharacterInfo& info, size_t position), void* context)
{
    m_AsciiCharacterTable.assign(kFontAsciiTableSize, CharacterInfo());
    m_CharacterCache.clear();
    m_CacheSortedEnd = 0;
    std::fill(m_CacheGlyphBits.begin(), m_CacheGlyphBits.end(), uint64_t(0));
    // Built at once rather than record by record: the records that come past every one before
    // them are appended, the others are set aside and merged in with one pass at the end, which
    // moves the cache once instead of at every merge of a short run. A list walked in key order
    // but for a few late characters, as a refill leaves it, costs little more than a copy.
    m_CharacterCache.reserve(m_CharacterRects.size());
    std::vector<uint32_t>& late = m_LateRecords;
    late.clear();
    auto markGlyph = [this](unsigned index)
    {
        const uint32_t low = index & 0xFFFFu;
        m_CacheGlyphBits[low >> 6] |= uint64_t(1) << (low & 63);
    };
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (update != nullptr)
            update(context, info, i);
        if (info.index == static_cast<unsigned>(-1))
            info.index = static_cast<unsigned>(i);
        if (info.index < kFontAsciiTableSize && info.size == 0 && info.style == 0)
        {
            m_AsciiCharacterTable[info.index] = info;
            continue;
        }
        if (m_CacheGlyphBits.empty())
            m_CacheGlyphBits.assign(kCacheGlyphWords, 0);
        if (m_CharacterCache.empty() || m_CharacterCache.back() < info)
        {
            markGlyph(info.index);
            m_CharacterCache.push_back(info);
        }
        else
            late.push_back(static_cast<uint32_t>(i));
    }
    const size_t inOrder = m_CharacterCache.size();
    if (!late.empty())
    {
        // In key order, the first of a key first; a key the appended run or an earlier late
        // record already has keeps that record, as entering them one by one keeps the first.
        // A record appended after a late one is above every record before it, so never shares
        // the late one's key: the appended run's record of a key always came first.
        const CharacterInfos& rects = m_CharacterRects;
        std::stable_sort(late.begin(), late.end(), [&rects](uint32_t a, uint32_t b) { return rects[a] < rects[b]; });
        const auto inOrderEnd = m_CharacterCache.begin() + static_cast<ptrdiff_t>(inOrder);
        size_t kept = 0;
        for (size_t k = 0; k < late.size(); ++k)
        {
            const CharacterInfo& info = rects[late[k]];
            if (kept != 0 && !(rects[late[kept - 1]] < info))
                continue;
            const auto at = std::lower_bound(m_CharacterCache.begin(), inOrderEnd, info);
            if (at != inOrderEnd && !(info < *at))
                continue;
            late[kept++] = late[k];
        }
        late.resize(kept);
        // Merged from the back, into room made at the end: the appended records above the
        // smallest late one move once.
        m_CharacterCache.resize(inOrder + kept);
        size_t from = inOrder;
        size_t to = inOrder + kept;
        for (size_t k = kept; k-- > 0;)
        {
            const CharacterInfo& info = rects[late[k]];
            while (from > 0 && info < m_CharacterCache[from - 1])
                m_CharacterCache[--to] = m_CharacterCache[--from];
            m_CharacterCache[--to] = info;
            markGlyph(info.index);
        }
    }
    m_CacheSortedEnd = m_CharacterCache.size();
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    // Texts laid out on the font hold places in the atlas the reset empties: they are told as
    // after any rebuild, or they would draw blank or wrong glyphs until laid out for another
    // reason. An atlas that held nothing has handed out no places.
    const bool heldGlyphs = !m_CharacterRects.empty();
    ResetCachedTexture();
    if (!heldGlyphs)
        return;
    ApplyToMeshes();
    InvokeFontTextureRebuiltCallback();
}

Font* Font::CreateDynamicFont(const std::vector<std::string>& names, int size)
{
    auto* font = static_cast<Font*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    if (!names.empty())
        font->SetName(names[0].c_str());
    font->m_ConvertCase = kDynamicFont;
    font->SetFontNames(names);
    font->CreateAtlasObjects();
    font->m_FontSize = std::min(size, kMaxFontSize);
    font->SetupDynamicFont();
    font->ResetCachedTexture();
    return font;
}

void Font::CreateAtlasObjects()
{
    Texture2D* texture = dynamic_object_cast<Texture2D>(m_Texture.operator Texture*());
    if (texture == nullptr)
    {
        texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return;
        texture->Reset();
        texture->SetName(GetName());
        m_Texture = texture;
    }
    if (static_cast<Orvane::Material*>(m_DefaultMaterial) != nullptr)
        return;
    auto* material = static_cast<Orvane::Material*>(
        Object::Produce(Orvane::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->Reset();
    material->SetName(GetName());
    m_DefaultMaterial = material;
    // The built-in "Font.shader" when the pack has it, else the default shader.
    Shader* shader = dynamic_object_cast<Shader>(FindFontBuiltinResource(kClassFontShader, "Font.shader"));
    material->SetShader(shader != nullptr ? shader : Shader::GetDefault());
    // Looked up here, not kept: a kept index would name another property once the name table
    // is made again. The atlas is the material's main texture whatever shader it draws with, so
    // the UI finds it there even when the shader declares no such property.
    // Not constructed from the text: with the name table down (between a clean-up and the next
    // start) that would queue this frame's name for the table's start, which writes to it after
    // the frame is gone. The table is always up in the player.
    Prismel::FastPropertyName kMainTex;
    kMainTex.index = Prismel::GetFastPropertyIndexByName("_MainTex");
    if (!kMainTex.IsValid())
        return;
    material->GetWritableSavedProperties().m_TexEnvs[kMainTex];
    material->SetTexture(kMainTex, texture);
}

// ---- notifications

void Font::InvokeFontTextureRebuiltCallback()
{
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(this);
    if (wrapper == nullptr)
        return;
    // The managed side raises its texture-rebuilt event; an exception there is its own.
    Scripting::CallStaticMethodWithObject("Font", "InvokeTextureRebuilt_Internal", wrapper);
}

CallbackArray& Font::GetApplyToMeshesCallbacks()
{
    static CallbackArray callbacks;
    return callbacks;
}

void Font::ApplyToMeshes()
{
    GetApplyToMeshesCallbacks().Invoke();
}

void Font::LoadAllFonts()
{
    dynamic_array<Object*> fonts;
    Object::FindObjectsOfType(static_cast<ClassIDType>(kClassID), fonts, false);
    // The dynamic fonts whose atlas held glyphs: the texts laid out on them hold places in it
    // that the reset empties, so they are told as after any rebuild.
    std::vector<int> emptied;
    for (Object* object : fonts)
    {
        Font* font = static_cast<Font*>(object);
        if (font->IsDynamic() && !font->m_CharacterRects.empty())
            emptied.push_back(font->GetInstanceID());
        font->ResetCachedTexture();
    }
    ApplyToMeshes();
    // Told once every atlas is fresh, so a text that lays itself out at once finds its font's
    // new one. A listener may destroy a font: each is looked up again by its ID.
    for (int id : emptied)
        if (Font* font = dynamic_object_cast<Font>(Object::IDToPointer(id)))
            font->InvokeFontTextureRebuiltCallback();
}

// ---- load

void Font::FixUpLegacyGridFont()
{
    Texture* texture = m_Texture;
    const int width = texture != nullptr ? texture->GetDataWidth() : 0;
    float scale = width > 0 ? -m_PixelScale / static_cast<float>(width) : 1.0f;
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    m_PixelScale = scale;
    for (CharacterInfo& info : m_CharacterRects)
    {
        info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
        info.advance = info.advance / scale;
    }
    m_LineSpacing = m_LineSpacing / scale;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Bundles come from outside: packing parameters that cannot be used become neutral.
    m_CharacterPadding = std::max(m_CharacterPadding, 0);
    m_CharacterSpacing = std::max(m_CharacterSpacing, 0);
    if (m_PixelScale < 0.0f)
        FixUpLegacyGridFont();
    CacheRects();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        // A stored dynamic font may come without its atlas and material: it makes its own.
        CreateAtlasObjects();
        SetupDynamicFont();
        ResetCachedTexture();
        if (mode == kDefaultAwakeFromLoad || (mode & 1) != 0)
            InvokeFontTextureRebuiltCallback();
    }
    if ((mode & 1) == 0)
        ApplyToMeshes();
}

void Font::SetupDynamicFont()
{
    if (!m_FontData.empty() && m_DynamicData->IsEmpty())
    {
        FT_Face face = DynamicFontData::OpenMemoryFace(m_FontData);
        if (face != nullptr)
        {
            std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            if (m_FontNames.empty() || m_FontNames[0] != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int style = GetFaceStyle(face);
            m_DynamicData->AddFace(FontRef(family, style), face);
            if (style != 0)
                m_DynamicData->AddFace(FontRef(family, 0), DynamicFontData::OpenMemoryFace(m_FontData));
        }
    }
    if (m_Ascent == 0.0f &&
        !m_DynamicData->GetFontMetricsForFace(m_FontNames, m_FontSize, m_FallbackFonts, &m_Ascent, &m_LineSpacing))
        m_DynamicData->GetFontMetricsForFace(GetFallbacks(), m_FontSize, m_FallbackFonts, &m_Ascent, &m_LineSpacing);
}

namespace
{
void NormalizeRasterSize(int& size, float& scale, int fontSize)
{
    if (size == 0)
        size = fontSize;
    if (!std::isfinite(scale) || !(scale > 0.0f))
        scale = 1.0f;
}
} // namespace

// The face's transform for the style (a bold or italic the face lacks is made by the matrix) and
// its character height for the size; false when FreeType takes no such height.
bool Font::PrepareFace(FT_Face face, int size, float scale, unsigned style)
{
    const int faceStyle = GetFaceStyle(face);
    FT_Matrix matrix;
    matrix.xx = (style & kStyleBold) != 0 && (faceStyle & kStyleBold) == 0 ? 0x14000 : 0x10000;
    matrix.xy = (style & kStyleItalic) != 0 && (faceStyle & kStyleItalic) == 0 ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);

    const float pixels = std::min(static_cast<float>(size) * scale, kMaxRasterPixels);
    const int height = SaturatingTextInt(pixels * 64.0f);
    const bool unhinted = m_FontRenderingMode == 0 || m_FontRenderingMode == 3;
    return height > 0 && SetFaceCharHeight(face, height, unhinted) == 0;
}

const uint8_t* Font::GetCharacterBitmap(unsigned& width, unsigned& rows, unsigned& pitch, Rectf& vert, float& advance,
                                        unsigned ch, int size, float scale, unsigned style)
{
    width = rows = pitch = 0;
    vert = Rectf();
    advance = 0.0f;
    NormalizeRasterSize(size, scale, m_FontSize);
    // The face's glyph of the character comes with the face: it was looked up to choose it.
    unsigned glyph = 0;
    FT_Face face = m_DynamicData->GetFaceForCharacter(m_FontNames, m_FallbackFonts, style, ch, &glyph);
    if (face == nullptr)
    {
        // The engine's own font is the last resort.
        Font* builtin = dynamic_object_cast<Font>(FindFontBuiltinResource(kClassID, "Arial.ttf"));
        if (builtin != nullptr && builtin != this)
            face = builtin->m_DynamicData->GetFaceForCharacter(builtin->m_FontNames, builtin->m_FallbackFonts, style,
                                                               ch, &glyph);
        if (face == nullptr)
            return nullptr;
    }
    if (!PrepareFace(face, size, scale, style) || glyph == 0)
        return nullptr;
    return RenderGlyph(face, glyph, scale, width, rows, pitch, vert, advance);
}

void Font::BeginGlyphRun(GlyphRun& run, int size, float scale, unsigned style)
{
    NormalizeRasterSize(size, scale, m_FontSize);
    run.size = size;
    run.scale = scale;
    run.style = style;
    run.faceReady = false;
    // The first face the whole look-up tries for every character: one it has is its.
    run.face = m_FontNames.empty()
                   ? nullptr
                   : m_DynamicData->GetFaceForName(m_FontNames.front(), static_cast<int>(style), m_FallbackFonts);
}

const uint8_t* Font::GetCharacterBitmap(GlyphRun& run, unsigned& width, unsigned& rows, unsigned& pitch, Rectf& vert,
                                        float& advance, unsigned ch)
{
    const unsigned glyph = run.face != nullptr ? FT_Get_Char_Index(run.face, ch) : 0;
    if (glyph == 0)
    {
        // Another face, or none: the whole look-up, which sets up the face it finds, so the run
        // sets up its own again before its next glyph.
        run.faceReady = false;
        return GetCharacterBitmap(width, rows, pitch, vert, advance, ch, run.size, run.scale, run.style);
    }
    width = rows = pitch = 0;
    vert = Rectf();
    advance = 0.0f;
    if (!run.faceReady && !PrepareFace(run.face, run.size, run.scale, run.style))
        return nullptr;
    run.faceReady = true;
    return RenderGlyph(run.face, glyph, run.scale, width, rows, pitch, vert, advance);
}

const uint8_t* Font::RenderGlyph(FT_Face face, unsigned glyph, float scale, unsigned& width, unsigned& rows,
                                 unsigned& pitch, Rectf& vert, float& advance)
{
    // The load renders an outline itself, in the mode its target names: asked of a load
    // without it, FreeType first works out the bitmap's placement for nobody, and the render
    // called after works it out again.
    const int loadFlags = GetLoadTarget(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags | FT_LOAD_RENDER) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // A load that could not render (a face without a scale) leaves the outline.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((loadFlags >> 16) & 15)) != 0)
        return nullptr;

    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_FontConversionBitmapCreated)
        {
            FT_Bitmap_Init(&s_FontConversionBitmap);
            s_FontConversionBitmapCreated = true;
        }
        if (FT_Bitmap_Convert(GetFreeTypeLibrary(), bitmap, &s_FontConversionBitmap, 4) != 0)
            return nullptr;
        bitmap = &s_FontConversionBitmap;
        const int levels = bitmap->num_grays;
        if (levels != 256 && levels > 1)
        {
            const float factor = (1.0f / static_cast<float>(levels - 1)) * 255.0f;
            const size_t bytes = static_cast<size_t>(std::abs(bitmap->pitch)) * bitmap->rows;
            for (size_t i = 0; i < bytes; ++i)
                bitmap->buffer[i] =
                    static_cast<uint8_t>(static_cast<int>(static_cast<float>(bitmap->buffer[i]) * factor));
        }
    }
    width = bitmap->width;
    rows = bitmap->rows;
    pitch = static_cast<unsigned>(std::abs(bitmap->pitch));
    vert = Rectf(static_cast<float>(slot->bitmap_left) / scale, static_cast<float>(slot->bitmap_top) / scale,
                 static_cast<float>(width) / scale, -static_cast<float>(rows) / scale);
    advance = std::floor(static_cast<float>(slot->advance.x) / 64.0f / scale + 0.5f);
    return width * rows != 0 ? bitmap->buffer : nullptr;
}

// ---- transfer

template<class TransferFunction>
void Font::TransferLegacyGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int countX = 0;
    int countY = 0;
    std::vector<std::pair<int, float>> perCharacterKerning;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    if (countX <= 0 || countY <= 0 || static_cast<long long>(countX) * countY > kMaxGridCells)
    {
        ErrorString("Font grid counts are out of range; the grid is left empty.");
        return;
    }
    const int cells = countX * countY;
    // Each cell's advance is that of the last kerning entry naming its character, else 1. Found
    // in one pass over the entries: a file's entry count is its own, and looking each cell up in
    // all of them would cost cells times entries.
    std::vector<float> advances(static_cast<size_t>(cells), 1.0f);
    for (const auto& pair : perCharacterKerning)
    {
        const long long cell = static_cast<long long>(pair.first) - m_AsciiStartOffset;
        if (cell >= 0 && cell < cells)
            advances[static_cast<size_t>(cell)] = pair.second;
    }
    m_CharacterRects.reserve(m_CharacterRects.size() + static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i)
    {
        const int row = i / countX;
        const int column = i % countX;
        CharacterInfo info;
        info.index = static_cast<unsigned>(i);
        const float fx = static_cast<float>(countX);
        const float fy = static_cast<float>(countY);
        info.uv = Rectf(static_cast<float>(column) / fx, 1.0f - static_cast<float>(row) / fy - 1.0f / fy, 1.0f / fx,
                        1.0f / fy);
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.advance = advances[static_cast<size_t>(i)];
        m_CharacterRects.push_back(info);
    }
    m_PixelScale = -static_cast<float>(countX);
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's rectangles are a runtime cache: written empty, discarded when read.
    if (IsDynamic() && !transfer.IsRemapPPtrTransfer())
    {
        CharacterInfos discarded;
        transfer.Transfer(discarded, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_KerningValues, "m_KerningValues");
    if (transfer.IsOldVersion(1))
        m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale");
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(3))
        TransferLegacyGridFont(transfer);
    transfer.Transfer(m_FontData, "m_FontData");
    transfer.Align();
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    if (transfer.IsReading())
        m_FontSize = SaturatingTextInt(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Font)
} // namespace TextRenderingPrivate

void RegisterClass_Font()
{
    RegisterInitializeClassCallback(TextRenderingPrivate::Font::kClassID, &TextRenderingPrivate::Font::RegisterClass,
                                    &TextRenderingPrivate::Font::InitializeClass, nullptr,
                                    &TextRenderingPrivate::Font::CleanupClass);
}
