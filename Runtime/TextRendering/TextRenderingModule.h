#pragma once
// The text-rendering module: its registration with the module manager, and the interface
// through which other subsystems (the immediate-mode GUI, scripting) reach font measurement.
// The text-mesh operations of the interface join it with the text-mesh generator.
#include <string>

class UTF16String;

namespace TextRendering
{
class Font;

class ITextRendering
{
public:
    virtual int FontGetNumCharactersThatFitWithinWidth(Font* font, const UTF16String& text, float width, int size,
                                                       unsigned style) = 0;

protected:
    ~ITextRendering() = default;
};
} // namespace TextRendering

void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
void RegisterModule_TextRendering();
