#include "Runtime/TextRendering/DynamicFontData.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstdint>
#include <set>

namespace TextRenderingPrivate
{
namespace
{
FT_Library s_FreeTypeLibrary = nullptr;

struct OSFontCache
{
    std::map<FontRef, OSFont> fonts;
    std::set<std::string> readFiles;
};
std::unique_ptr<OSFontCache> s_OSFontCache;
// The memory record of each library made here: FreeType keeps it opaque, but it must be freed
// after the library.
std::vector<std::pair<FT_Library, FT_Memory>> s_FreeTypeMemoryRecords;

OSFontCache& GetOSFontCache()
{
    if (!s_OSFontCache)
        s_OSFontCache = std::make_unique<OSFontCache>();
    return *s_OSFontCache;
}

// FreeType frees and allocates a block or two for nearly every glyph it loads (the glyph's
// bitmap among them), and a labelled allocation costs more than FreeType's own work on such a
// block. The blocks it frees are kept, a few per thread, and handed out again to a request of
// about their size; every block still comes from the engine allocator under the "Font" label,
// with 16-byte alignment. Each carries its capacity in a header of that alignment.
struct FreeTypeBlockHeader
{
    size_t capacity;
    size_t unused;
};
static_assert(sizeof(FreeTypeBlockHeader) == 16, "the header keeps the block's alignment");

FreeTypeBlockHeader* HeaderOf(void* block)
{
    return reinterpret_cast<FreeTypeBlockHeader*>(static_cast<char*>(block) - sizeof(FreeTypeBlockHeader));
}

void* PayloadOf(FreeTypeBlockHeader* header)
{
    return reinterpret_cast<char*>(header) + sizeof(FreeTypeBlockHeader);
}

void ReleaseFreeTypeBlock(FreeTypeBlockHeader* header)
{
    UnpoisonMemoryRegion(PayloadOf(header), header->capacity);
    ORVANE_FREE(kMemFont, header);
}

// Trivially destructible, so that a block freed from a static's destructor, after the thread's
// guard below gave the kept blocks back, finds it and goes straight to the engine.
struct FreeTypeBlockCache
{
    static constexpr int kBlocks = 8;
    // Glyph bitmaps of text sizes and FreeType's work blocks are far below this.
    static constexpr size_t kLargestKept = 16384;
    FreeTypeBlockHeader* blocks[kBlocks];
    // Each block's capacity beside it, so that a search reads no block.
    size_t capacities[kBlocks];
    int count;
    bool guarded;
    bool closed;

    // A kept block that holds size bytes and is not more than about twice as large: the last one
    // kept if it does, else the smallest.
    FreeTypeBlockHeader* Take(size_t size)
    {
        // The block freed last first: FreeType frees a glyph's bitmap just before it asks for the
        // next one's, of about the same size.
        if (count > 0 && capacities[count - 1] >= size && capacities[count - 1] <= 2 * size + 256)
        {
            FreeTypeBlockHeader* header = blocks[--count];
            UnpoisonMemoryRegion(PayloadOf(header), header->capacity);
            return header;
        }
        int best = -1;
        size_t bestCapacity = SIZE_MAX;
        for (int i = 0; i < count; ++i)
        {
            const size_t capacity = capacities[i];
            if (capacity >= size && capacity < bestCapacity && capacity <= 2 * size + 256)
            {
                best = i;
                bestCapacity = capacity;
            }
        }
        if (best < 0)
            return nullptr;
        FreeTypeBlockHeader* header = blocks[best];
        --count;
        blocks[best] = blocks[count];
        capacities[best] = capacities[count];
        UnpoisonMemoryRegion(PayloadOf(header), header->capacity);
        return header;
    }
    // False when the block is not kept: the caller gives it back to the engine.
    bool Keep(FreeTypeBlockHeader* header);
    void ReleaseAll()
    {
        while (count > 0)
            ReleaseFreeTypeBlock(blocks[--count]);
    }
};
thread_local FreeTypeBlockCache t_FreeTypeBlocks{};

// Gives the thread's kept blocks back when the thread ends.
struct FreeTypeBlockCacheGuard
{
    ~FreeTypeBlockCacheGuard()
    {
        t_FreeTypeBlocks.ReleaseAll();
        t_FreeTypeBlocks.closed = true;
    }
};
thread_local FreeTypeBlockCacheGuard t_FreeTypeBlockGuard;

bool FreeTypeBlockCache::Keep(FreeTypeBlockHeader* header)
{
    if (closed || header->capacity > kLargestKept)
        return false;
    if (!guarded)
    {
        // Constructs the guard, which registers its destructor for the thread's end.
        static_cast<void>(&t_FreeTypeBlockGuard);
        guarded = true;
    }
    if (count == kBlocks)
    {
        // The smallest kept block gives way to a larger one.
        int smallest = 0;
        for (int i = 1; i < count; ++i)
            smallest = capacities[i] < capacities[smallest] ? i : smallest;
        if (capacities[smallest] >= header->capacity)
            return false;
        ReleaseFreeTypeBlock(blocks[smallest]);
        --count;
        blocks[smallest] = blocks[count];
        capacities[smallest] = capacities[count];
    }
    PoisonMemoryRegion(PayloadOf(header), header->capacity);
    blocks[count] = header;
    capacities[count] = header->capacity;
    ++count;
    return true;
}

void* FontFreeTypeAlloc(FT_Memory, long size)
{
    const size_t bytes = static_cast<size_t>(size);
    FreeTypeBlockHeader* header = t_FreeTypeBlocks.Take(bytes);
    if (header == nullptr)
    {
        header =
            static_cast<FreeTypeBlockHeader*>(ORVANE_MALLOC_ALIGNED(kMemFont, sizeof(FreeTypeBlockHeader) + bytes, 16));
        if (header == nullptr)
            return nullptr;
        header->capacity = bytes;
    }
    return PayloadOf(header);
}
void FontFreeTypeFree(FT_Memory, void* block)
{
    if (block == nullptr)
        return;
    FreeTypeBlockHeader* header = HeaderOf(block);
    if (!t_FreeTypeBlocks.Keep(header))
        ReleaseFreeTypeBlock(header);
}
void* FontFreeTypeRealloc(FT_Memory memory, long, long newSize, void* block)
{
    if (block == nullptr)
        return FontFreeTypeAlloc(memory, newSize);
    const size_t bytes = static_cast<size_t>(newSize);
    FreeTypeBlockHeader* header = HeaderOf(block);
    // A block shrunk to less than half keeps no more than it needs.
    if (bytes <= header->capacity && bytes >= header->capacity / 2)
        return block;
    auto* moved = static_cast<FreeTypeBlockHeader*>(
        ORVANE_REALLOC_ALIGNED(kMemFont, header, sizeof(FreeTypeBlockHeader) + bytes, 16));
    if (moved == nullptr)
        return nullptr;
    moved->capacity = bytes;
    return PayloadOf(moved);
}

// A family name with " Bold" and then " Italic" taken out, and the style they name added.
FontRef ParseStyleWordsOutOfName(const std::string& name, unsigned style)
{
    FontRef ref(name, static_cast<int>(style));
    const size_t bold = ref.name.find(" Bold");
    if (ref.name.size() >= 5 && bold != std::string::npos)
    {
        ref.name.erase(bold, 5);
        ref.style |= kStyleBold;
    }
    const size_t italic = ref.name.find(" Italic");
    if (ref.name.size() >= 7 && italic != std::string::npos)
    {
        ref.name.erase(italic, 7);
        ref.style |= kStyleItalic;
    }
    return ref;
}

bool FaceHasCharacter(FT_Face face, unsigned ch)
{
    return face != nullptr && FT_Get_Char_Index(face, ch) != 0;
}
} // namespace

int Orvane_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_& memory)
{
    *library = nullptr;
    auto* record = static_cast<FT_Memory>(ORVANE_MALLOC(kMemFont, sizeof(FT_MemoryRec_)));
    if (record == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    *record = memory;
    const FT_Error error = FT_New_Library(record, library);
    if (error != 0)
    {
        ORVANE_FREE(kMemFont, record);
        *library = nullptr;
        return error;
    }
    FT_Add_Default_Modules(*library);
    s_FreeTypeMemoryRecords.emplace_back(*library, record);
    return 0;
}

int Orvane_FT_Done_FreeType(FT_Library library)
{
    if (library == nullptr)
        return 0;
    FT_Done_Library(library);
    for (auto it = s_FreeTypeMemoryRecords.begin(); it != s_FreeTypeMemoryRecords.end(); ++it)
    {
        if (it->first == library)
        {
            ORVANE_FREE(kMemFont, it->second);
            s_FreeTypeMemoryRecords.erase(it);
            break;
        }
    }
    return 0;
}

bool InitializeFreeType()
{
    if (s_FreeTypeLibrary != nullptr)
        return true;
    FT_MemoryRec_ memory;
    memory.user = nullptr;
    memory.alloc = &FontFreeTypeAlloc;
    memory.free = &FontFreeTypeFree;
    memory.realloc = &FontFreeTypeRealloc;
    if (Orvane_FT_Init_FreeType(&s_FreeTypeLibrary, memory) != 0)
    {
        ErrorString("Could not initialize FreeType");
        return false;
    }
    return true;
}

void CleanupFreeType()
{
    DestroyOSFontCache();
    Orvane_FT_Done_FreeType(s_FreeTypeLibrary);
    s_FreeTypeLibrary = nullptr;
    // The library's blocks are all back: none stays allocated past the font class.
    t_FreeTypeBlocks.ReleaseAll();
}

FT_Library GetFreeTypeLibrary()
{
    return s_FreeTypeLibrary;
}

int GetLoadTarget(int renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return static_cast<int>(FT_LOAD_TARGET_MONO);
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

int SetFaceCharHeight(FT_Face face, int height, bool unhinted)
{
    // The face's client field holds the height as a number; FreeType zeroes it in a new face
    // and calls no finaliser for it, since none is set.
    void* const kept = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<unsigned>(height)));
    if (unhinted && height > 0 && face->generic.finalizer == nullptr && face->generic.data == kept)
        return 0;
    const FT_Error error = FT_Set_Char_Size(face, 0, height, 72, 72);
    if (face->generic.finalizer == nullptr)
        face->generic.data = error == 0 && height > 0 ? kept : nullptr;
    return error;
}

void ForgetFaceCharHeight(FT_Face face)
{
    if (face != nullptr && face->generic.finalizer == nullptr)
        face->generic.data = nullptr;
}

int GetFaceStyle(FT_Face face)
{
    int style = 0;
    if (face != nullptr && (face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
        style |= kStyleBold;
    if (face != nullptr && (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= kStyleItalic;
    return style;
}

DynamicFontData::~DynamicFontData()
{
    for (auto& entry : m_Faces)
    {
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    }
}

FT_Face DynamicFontData::OpenMemoryFace(const std::vector<char>& data)
{
    FT_Face face = nullptr;
    if (s_FreeTypeLibrary == nullptr || data.empty() ||
        FT_New_Memory_Face(s_FreeTypeLibrary, reinterpret_cast<const FT_Byte*>(data.data()),
                           static_cast<FT_Long>(data.size()), 0, &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return nullptr;
    }
    return face;
}

void DynamicFontData::AddFace(const FontRef& ref, FT_Face face)
{
    auto inserted = m_Faces.emplace(ref, face);
    // A second face under a key already taken would never be closed otherwise.
    if (!inserted.second && face != nullptr && face != inserted.first->second)
        FT_Done_Face(face);
}

FT_Face DynamicFontData::FindRecordedFace(const FontRefView& ref, const std::vector<PPtr<Font>>& fallbackFonts,
                                          bool& found) const
{
    found = true;
    auto own = m_Faces.find(ref);
    if (own != m_Faces.end())
        return own->second;
    for (const PPtr<Font>& fallback : fallbackFonts)
    {
        Font* font = fallback;
        if (font == nullptr || &font->GetDynamicData() == this)
            continue;
        const auto& faces = font->GetDynamicData().m_Faces;
        auto it = faces.find(ref);
        if (it != faces.end())
            return it->second;
    }
    found = false;
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForFontRef(const FontRef& ref, const std::vector<PPtr<Font>>& fallbackFonts)
{
    return GetFaceForName(ref.name, ref.style, fallbackFonts);
}

namespace
{
// The font file's faces as FreeType reads them: count, names and flags.
struct FontMetadata
{
    long faceCount = 0;
    std::string family;
    int style = 0;
    bool scalable = false;
};

bool GetFontMetadata(const std::string& path, long index, FontMetadata& out)
{
    FT_Face face = nullptr;
    if (s_FreeTypeLibrary == nullptr || FT_New_Face(s_FreeTypeLibrary, path.c_str(), index, &face) != 0)
        return false;
    out.faceCount = face->num_faces;
    out.family = face->family_name != nullptr ? face->family_name : "";
    out.style = GetFaceStyle(face);
    out.scalable = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
    FT_Done_Face(face);
    return !out.family.empty();
}

// Style bits of what the platform reports.
int DescriptionStyle(const FontDescription& d)
{
    return (d.bold ? int(kStyleBold) : 0) | (d.italic ? int(kStyleItalic) : 0);
}

// Files with more faces than this are not collections a font cache should walk.
constexpr long kMaxFacesPerFile = 256;

void HandleFontNotFound(const FontRef& ref)
{
    GetOSFontCache().fonts[ref] = OSFont(std::string(), 0);
}

// The platform answered with another family: the reference borrows that family's entry when
// its file has been read, else both are known not to exist.
const OSFont* HandleSubstituteFontThatShouldHaveBeenRead(const FontRef& ref, const FontDescription& answer)
{
    OSFontCache& cache = GetOSFontCache();
    const FontRef key(answer.familyName, DescriptionStyle(answer));
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end() && it->second.index != -1)
    {
        OSFont copy = it->second;
        return &(cache.fonts[ref] = copy);
    }
    cache.fonts[key] = OSFont(std::string(), 0);
    cache.fonts[ref] = OSFont(std::string(), 0);
    return nullptr;
}

const OSFont* FindReadOSFont(const FontRef& ref)
{
    OSFontCache& cache = GetOSFontCache();
    auto it = cache.fonts.find(ref);
    return it != cache.fonts.end() && it->second.index != -1 ? &it->second : nullptr;
}
} // namespace

void AddFontToOSFontCache(const FontRef& ref, const OSFont& font)
{
    auto& fonts = GetOSFontCache().fonts;
    auto it = fonts.find(ref);
    if (it == fonts.end())
        fonts.emplace(ref, font);
    else if (it->second.index == -1 && !(it->second == font))
        it->second = font;
}

void ReadFontFileAndAddToCache(const std::string& path)
{
    long faces = 1;
    for (long i = 0; i < faces && i < kMaxFacesPerFile; ++i)
    {
        FontMetadata metadata;
        const bool readable = GetFontMetadata(path, i, metadata);
        if (i == 0)
            faces = metadata.faceCount;
        if (readable && metadata.scalable)
            AddFontToOSFontCache(FontRef(metadata.family, metadata.style), OSFont(path, static_cast<int>(i)));
    }
}

FT_Face DynamicFontData::GetFaceForFontRefFromOSFonts(const FontRef& ref)
{
    OSFontCache& cache = GetOSFontCache();
    const OSFont* chosen = FindReadOSFont(ref);
    if (chosen == nullptr)
    {
        const FontDescription answer = GetFontPlatformOperations().resolveFontByFamilyName(
            ref.name, (ref.style & kStyleBold) != 0, (ref.style & kStyleItalic) != 0);
        const bool sameFamily = answer.familyName == ref.name;
        if (answer.path.empty())
            HandleFontNotFound(ref);
        else if (cache.readFiles.insert(answer.path).second)
        {
            ReadFontFileAndAddToCache(answer.path);
            if (!sameFamily)
                chosen = HandleSubstituteFontThatShouldHaveBeenRead(ref, answer);
            else if ((chosen = FindReadOSFont(ref)) == nullptr)
                HandleFontNotFound(ref);
        }
        else if (sameFamily)
            HandleFontNotFound(ref);
        else
            chosen = HandleSubstituteFontThatShouldHaveBeenRead(ref, answer);
    }
    if (chosen == nullptr || chosen->path.empty())
        return nullptr;
    // Opened once per font: a face already in the map is not replaced (and so not leaked).
    auto open = m_Faces.find(ref);
    if (open != m_Faces.end())
        return open->second;
    FT_Face face = nullptr;
    if (s_FreeTypeLibrary == nullptr || FT_New_Face(s_FreeTypeLibrary, chosen->path.c_str(), chosen->index, &face) != 0)
        face = nullptr;
    m_Faces[ref] = face;
    return face;
}

void GetOSFontNames(std::vector<std::string>& out)
{
    if (!s_OSFontCache)
    {
        for (const FontDescription& d : GetFontPlatformOperations().getAllFontDescriptions())
        {
            if (!d.familyName.empty())
                AddFontToOSFontCache(FontRef(d.familyName, DescriptionStyle(d)), OSFont(d.path, -1));
        }
    }
    static const char* const kStyleSuffixes[] = {"", " Bold", " Italic", " Bold Italic"};
    for (const auto& entry : GetOSFontCache().fonts)
        out.push_back(entry.first.name + kStyleSuffixes[entry.first.style & 3]);
}

void DestroyOSFontCache()
{
    s_OSFontCache.reset();
}

FT_Face DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& ref,
                                                              const std::vector<PPtr<Font>>& fallbackFonts, unsigned ch)
{
    FT_Face face = GetFaceForFontRef(ref, fallbackFonts);
    if (FaceHasCharacter(face, ch))
        return face;
    if (ref.style != 0)
    {
        face = GetFaceForFontRef(FontRef(ref.name, 0), fallbackFonts);
        if (FaceHasCharacter(face, ch))
            return face;
    }
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForName(std::string_view name, int style, const std::vector<PPtr<Font>>& fallbackFonts)
{
    bool found = false;
    FT_Face face = FindRecordedFace(FontRefView{name, style}, fallbackFonts, found);
    return found ? face : GetFaceForFontRefFromOSFonts(FontRef(std::string(name), style));
}

FT_Face DynamicFontData::FaceWithCharacter(std::string_view name, int style,
                                           const std::vector<PPtr<Font>>& fallbackFonts, unsigned ch, unsigned& glyph)
{
    // As GetFaceForCharacterIfAvailableInFont: the style asked for, then the family's normal one.
    for (int pass = 0; pass < (style != 0 ? 2 : 1); ++pass)
    {
        FT_Face face = GetFaceForName(name, pass == 0 ? style : 0, fallbackFonts);
        glyph = face != nullptr ? FT_Get_Char_Index(face, ch) : 0;
        if (glyph != 0)
            return face;
    }
    glyph = 0;
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForCharacter(const std::vector<std::string>& names,
                                             const std::vector<PPtr<Font>>& fallbackFonts, unsigned style, unsigned ch,
                                             unsigned* glyphIndex)
{
    unsigned glyph = 0;
    FT_Face face = nullptr;
    for (const std::string& name : names)
    {
        if ((face = FaceWithCharacter(name, static_cast<int>(style), fallbackFonts, ch, glyph)) != nullptr)
            break;
        const FontRef parsed = ParseStyleWordsOutOfName(name, style);
        if ((face = FaceWithCharacter(parsed.name, parsed.style, fallbackFonts, ch, glyph)) != nullptr)
            break;
    }
    if (face == nullptr)
    {
        for (const std::string& name : GetFallbacks())
        {
            if ((face = FaceWithCharacter(name, static_cast<int>(style), fallbackFonts, ch, glyph)) != nullptr)
                break;
        }
    }
    if (glyphIndex != nullptr)
        *glyphIndex = face != nullptr ? glyph : 0;
    return face;
}

bool DynamicFontData::GetFontMetricsForFace(const std::vector<std::string>& names, int fontSize,
                                            const std::vector<PPtr<Font>>& fallbackFonts, float* ascent,
                                            float* lineSpacing)
{
    for (const std::string& name : names)
    {
        FT_Face face = GetFaceForFontRef(FontRef(name, 0), fallbackFonts);
        if (face == nullptr)
            continue;
        ForgetFaceCharHeight(face);
        // A face without design units (a bitmap-only face) has no ascent to scale.
        if (face->units_per_EM == 0 || fontSize <= 0 ||
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(fontSize), 0) != 0)
            return false;
        const float ppem = static_cast<float>(face->size->metrics.y_ppem);
        const float units = static_cast<float>(face->units_per_EM);
        *ascent = static_cast<float>(face->ascender) * ppem / units;
        *lineSpacing = static_cast<float>(face->height) * ppem / units;
        return true;
    }
    return false;
}
} // namespace TextRenderingPrivate
