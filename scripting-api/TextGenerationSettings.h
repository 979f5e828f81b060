#pragma once
// The values a text generation runs with and the records it gives back: TextGenerationSettings
// (compared with the tolerances the generator's cache uses), UICharInfo and UILineInfo (copied
// verbatim from the native generator's arrays) and the font style and wrap modes.
#include "scripting-api/Color.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/TextAnchor.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
enum class FontStyle : int
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

enum class HorizontalWrapMode : int
{
    Wrap = 0,
    Overflow = 1,
};

enum class VerticalWrapMode : int
{
    Truncate = 0,
    Overflow = 1,
};

// A plain struct: its size follows the platform's reference width.
struct TextGenerationSettings
{
    ObjectRefBase font;
    Color color;
    int fontSize = 0;
    float lineSpacing = 0.0f;
    bool richText = false;
    float scaleFactor = 0.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 0;
    int resizeTextMaxSize = 0;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds = false;

    // Floats approximately, the rest exactly, the font by engine-object equality;
    // generateOutOfBounds takes no part.
    bool Equals(const TextGenerationSettings& other) const;
};

// The caret before a character and the character's width.
struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12, "copied verbatim from the native records");

struct UILineInfo
{
    int startCharIdx = 0;
    int height = 0;
    float topY = 0.0f;
};
static_assert(sizeof(UILineInfo) == 12, "copied verbatim from the native records");
} // namespace OrvaneEngine
