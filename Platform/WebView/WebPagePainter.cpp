#include "Platform/WebView/WebPagePainter.h"

#include "Platform/Fonts/PlatformFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

namespace WebView
{
namespace
{
constexpr int kMaxSide = 8192;
constexpr float kTitlePoints = 22.0f;
constexpr float kHeadingPoints = 19.0f;
constexpr float kTextPoints = 15.0f;
constexpr float kMarginPoints = 12.0f;

struct Rgb
{
    uint8_t r, g, b;
};
constexpr Rgb kInk{20, 20, 24};
constexpr Rgb kLink{0, 0, 220};

// The faces, opened once for the process; FreeType faces are not shared across threads, so
// painting takes the lock.
struct Faces
{
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::mutex lock;

    Faces()
    {
        if (FT_Init_FreeType(&library) != 0)
            return;
        for (const char* family : {"DejaVu Sans", "WenQuanYi Micro Hei"})
        {
            const FontDescription font = PlatformResolveFontByFamilyName(family, false, false);
            FT_Face face = nullptr;
            if (!font.path.empty() && FT_New_Face(library, font.path.c_str(), 0, &face) == 0)
                faces.push_back(face);
        }
    }
};

Faces& SharedFaces()
{
    static Faces* faces = new Faces(); // lives for the process: glyphs may be painted at exit
    return *faces;
}

// The next code point of UTF-8 text; a malformed byte reads as U+FFFD and moves on by one.
char32_t NextCodePoint(const std::string& text, size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size())
    {
        ++at;
        return 0xFFFD;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
        {
            ++at;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    at += length;
    return value;
}

class Painter
{
public:
    Painter(Faces& faces, WebImage& image, float scale, WebPaintCounts& counts)
        : m_Faces(faces), m_Image(image), m_Scale(scale), m_Counts(counts)
    {
    }

    FT_Face FaceFor(char32_t code) const
    {
        for (FT_Face face : m_Faces.faces)
            if (FT_Get_Char_Index(face, code) != 0)
                return face;
        return m_Faces.faces.empty() ? nullptr : m_Faces.faces.front();
    }

    // Advance of one code point at the size, in pixels; each pair is loaded once per paint.
    int Advance(char32_t code, int pixels)
    {
        const uint64_t key = (static_cast<uint64_t>(pixels) << 32) | code;
        const auto known = m_Advances.find(key);
        if (known != m_Advances.end())
            return known->second;
        ++m_Counts.measured;
        FT_Face face = FaceFor(code);
        int advance = pixels / 2;
        if (face != nullptr && FT_Set_Pixel_Sizes(face, 0, pixels) == 0 &&
            FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0)
            advance = static_cast<int>(face->glyph->advance.x >> 6);
        // At least a pixel: a run of marks without advance still reaches the line's end.
        advance = std::max(1, advance);
        m_Advances.emplace(key, advance);
        return advance;
    }

    void Glyph(char32_t code, int pixels, int x, int baseline, Rgb colour)
    {
        ++m_Counts.drawn;
        FT_Face face = FaceFor(code);
        if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, pixels) != 0 || FT_Load_Char(face, code, FT_LOAD_RENDER))
            return;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = x + face->glyph->bitmap_left;
        const int top = baseline - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
            {
                const int px = left + static_cast<int>(column);
                const int py = top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= m_Image.width || py >= m_Image.height)
                    continue;
                const unsigned alpha = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                uint8_t* out = &m_Image.rgba[(static_cast<size_t>(py) * m_Image.width + px) * 4];
                out[0] = static_cast<uint8_t>((out[0] * (255 - alpha) + colour.r * alpha) / 255);
                out[1] = static_cast<uint8_t>((out[1] * (255 - alpha) + colour.g * alpha) / 255);
                out[2] = static_cast<uint8_t>((out[2] * (255 - alpha) + colour.b * alpha) / 255);
            }
    }

    // Wraps the text at spaces (or anywhere in a word longer than the line) from the current
    // line on; false once the page's bottom is passed.
    bool Block(const std::string& text, float points, Rgb colour)
    {
        const int pixels = std::max(1, static_cast<int>(std::lround(points * m_Scale)));
        const int margin = static_cast<int>(kMarginPoints * m_Scale);
        const int right = m_Image.width - margin;
        const int lineHeight = pixels * 3 / 2;
        int x = margin;
        m_Y += lineHeight;
        size_t at = 0;
        while (at < text.size())
        {
            // One word and the space after it. A word is measured only as far as it decides
            // whether it starts a new line: one wider than a whole line wraps anywhere anyway.
            size_t end = at;
            int width = 0;
            while (end < text.size() && text[end] != ' ' && x + width <= right)
            {
                size_t next = end;
                width += Advance(NextCodePoint(text, next), pixels);
                end = next;
            }
            if (x + width > right && x > margin)
            {
                x = margin;
                m_Y += lineHeight;
            }
            if (m_Y - pixels > m_Image.height)
                return false;
            end = text.find(' ', at);
            if (end == std::string::npos)
                end = text.size();
            while (at < end)
            {
                const char32_t code = NextCodePoint(text, at);
                const int advance = Advance(code, pixels);
                if (x + advance > right && x > margin)
                {
                    x = margin;
                    m_Y += lineHeight;
                    // Below the frame nothing more of the page shows.
                    if (m_Y - pixels > m_Image.height)
                        return false;
                }
                Glyph(code, pixels, x, m_Y, colour);
                x += advance;
            }
            if (at < text.size())
            {
                x += Advance(' ', pixels);
                ++at;
            }
        }
        m_Y += pixels / 3;
        return m_Y - pixels <= m_Image.height;
    }

private:
    Faces& m_Faces;
    WebImage& m_Image;
    float m_Scale;
    WebPaintCounts& m_Counts;
    std::unordered_map<uint64_t, int> m_Advances;
    int m_Y = 0;
};
} // namespace

WebImage PaintWebPage(const WebPage& page, int width, int height, float scale, WebPaintCounts* counts)
{
    WebPaintCounts ignored;
    WebImage image;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !std::isfinite(scale) || scale <= 0)
        return image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    Faces& faces = SharedFaces();
    const std::lock_guard<std::mutex> hold(faces.lock);
    Painter painter(faces, image, std::min(scale, 8.0f), counts != nullptr ? *counts : ignored);
    if (!page.title.empty() && !painter.Block(page.title, kTitlePoints, kInk))
        return image;
    for (const WebPageBlock& block : page.blocks)
        if (!painter.Block(block.text, block.heading ? kHeadingPoints : kTextPoints, block.link >= 0 ? kLink : kInk))
            break;
    return image;
}
} // namespace WebView
