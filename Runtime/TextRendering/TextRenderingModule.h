#pragma once
// The text-rendering module: its registration with the module manager, and the interface
// through which other subsystems (the immediate-mode GUI, scripting) reach font measurement.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/TextRendering/TextAnchor.h"

class UTF16String;
namespace TextRenderingPrivate
{
class TextMeshGenerator;
}

namespace TextRendering
{
class Font;

class ITextRendering
{
public:
    // The cached text mesh; null without a font (callers then draw and measure nothing).
    virtual TextRenderingPrivate::TextMeshGenerator* TMGenGet(const UTF16String& text, Font* font, TextAnchor anchor,
                                                              TextAlignment alignment, float wrapWidth, float tabSize,
                                                              float lineSpacing, bool richText, bool pixelCorrect,
                                                              ColorRGBA32 color, float pixelScale, int fontSize,
                                                              int fontStyle) = 0;
    virtual Vector2f TMGenGetCursorPosition(TextRenderingPrivate::TextMeshGenerator* generator, const Rectf& rect,
                                            int index) = 0;
    virtual int TMGenGetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator* generator, const Rectf& rect,
                                              const Vector2f& position) = 0;
    virtual void TMGenFlush() = 0;
    virtual int FontGetNumCharactersThatFitWithinWidth(Font* font, const UTF16String& text, float width, int size,
                                                       unsigned style) = 0;

protected:
    ~ITextRendering() = default;
};
} // namespace TextRendering

void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
void RegisterModule_TextRendering();
