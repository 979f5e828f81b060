#pragma once
// What the fonts ask of the world outside the font module: the platform's font operations
// (resolve a family, list the installed fonts, its fallback families), the process-wide list of
// fallback family names built from them, and the engine's built-in resources ("Arial.ttf",
// "Font.shader"). Each can be replaced: tests answer for the platform, and the built-in
// resources are reached through a look-up that answers none until one is installed.
#include "Platform/Fonts/PlatformFonts.h"

#include <string>
#include <vector>

class Object;

namespace TextRenderingPrivate
{
struct FontPlatformOperations
{
    FontDescription (*resolveFontByFamilyName)(const std::string& family, bool bold, bool italic);
    std::vector<FontDescription> (*getAllFontDescriptions)();
    const char* const* (*getFontFallbacks)();
};
// Null restores the platform's own operations.
void SetFontPlatformOperations(const FontPlatformOperations* operations);
const FontPlatformOperations& GetFontPlatformOperations();

// The fallback families the glyph look-up tries after a font's own names: a fixed head, the
// platform's list, then "LastResort". Filled on first use, never rebuilt while non-empty.
std::vector<std::string>& GetFallbacks();

// The built-in resource of a class by name, or null.
using FontBuiltinResourceLookup = Object* (*)(int classID, const char* name);
void SetFontBuiltinResourceLookup(FontBuiltinResourceLookup lookup);
Object* FindFontBuiltinResource(int classID, const char* name);
} // namespace TextRenderingPrivate

// Storage of the fallback list, from font class initialisation to its clean-up.
namespace GetFontsManager
{
void StaticInitialize();
void StaticDestroy();
} // namespace GetFontsManager
