#pragma once
// Fonts for UI tests: DejaVu Sans as a dynamic engine font with a glyph atlas, and a bitmap
// font of a given own size.
#include "scripting-api/Font.h"

namespace UITesting
{
// Null when DejaVu Sans is not installed. A small first atlas makes it grow early.
OrvaneEngine::Font DejaVuSans(int size, unsigned atlasSize = 0);
// A font that is not dynamic, of the given own size, with no glyphs.
OrvaneEngine::Font BitmapFont(int size);
} // namespace UITesting
