#pragma once
// FontUpdateTracker: per font, the enabled texts drawn with it, told when the engine rebuilds
// that font's glyph atlas so each lays its glyphs out again with the new texture coordinates.
// It listens to the fonts' rebuilt event exactly while some text is tracked.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstddef>

namespace OrvaneEngine
{
class Font;
}

namespace OrvaneEngine::UI
{
class Text;

class FontUpdateTracker
{
public:
    // Texts without a live font are not tracked; a text is tracked once.
    static void TrackText(Text* t);
    // Untracking a text that is not tracked does nothing.
    static void UntrackText(Text* t);
    // Every text tracked under the font, first to last; a text may untrack itself or others
    // meanwhile.
    static void RebuildForFont(const Font& f);

    static size_t TrackedCountForTests(const Font& f);
    static bool IsSubscribedForTests();
    static void ResetForTests();
};
} // namespace OrvaneEngine::UI
