#pragma once
// Rich-text markup: the string is parsed once into an ordered list of format changes (the
// tags stay in the text; each change tells where it starts and how many characters it
// covers). Tags that do not nest properly leave the string without any formatting.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <string>
#include <vector>

class UTF16String;

namespace TextRenderingPrivate
{
enum FormattingTag
{
    kFormatTagBold = 0,
    kFormatTagItalic,
    kFormatTagColor,
    kFormatTagSize,
    kFormatTagMaterial,
    kFormatTagQuad,
    kFormatTagX,
    kFormatTagY,
    kFormatTagWidth,
    kFormatTagHeight,
    kFormatTagCount
};
extern const char* const kFormattingTagStrings[kFormatTagCount];

enum TextFormatFlags
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatPop = 0x8000,
};

// Deepest nesting a string may use; deeper markup is laid out as plain text, so markup from
// other players cannot make the format stacks grow without end.
constexpr int kMaxFormatNesting = 256;

struct TextFormatChange
{
    int startPosition = 0;
    int length = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int size = 0;
    int material = 0;
    Rectf imageRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    int flags = 0;
};

struct TextFormat
{
    int style = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int size = 0;
    int material = 0;
};

struct FormatStack : std::vector<TextFormat>
{
    FormatStack() = default;
    FormatStack(int style, ColorRGBA32 color, int size, int material) { push_back({style, color, size, material}); }
    const TextFormat& Top() const { return back(); }
    void PushFormat(const TextFormatChange& change);
};

int GetTag(const UTF16String& text, int& pos, bool& closing);
int GetImageTag(const UTF16String& text, int& pos);
std::string GetParameter(const UTF16String& text, int& pos, bool stopAtSpace);
// False when a rectangle value is not a finite number: the tag is then no tag.
bool ParseImageParameters(const UTF16String& text, int& pos, TextFormatChange& change);
bool ValidateFormat(const std::vector<TextFormatChange>& changes);
void GetFormatString(const UTF16String& text, std::vector<TextFormatChange>& changes);
} // namespace TextRenderingPrivate
