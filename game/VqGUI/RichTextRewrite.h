// The rich-text widgets' rewrite of a markup text into the text the engine lays out, apart
// from any widget so that it can be checked on its own: link elements become coloured text,
// position tags vanish, emotion tokens become placeholders. Indexes are those of the laid-out
// text (UTF-16 units; four vertices per unit).
#pragma once
#include "scripting-api/Rect.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <vector>

namespace VqGUI
{
struct HrefInfo
{
    std::string Name;
    std::vector<OrvaneEngine::Rect> Rects;
    int StartIndex = 0; // first and last vertex of the link text
    int EndIndex = 0;
};

struct PosIndexInfo
{
    std::string Name;
    int VertexIndex = 0;
    OrvaneEngine::Vector3 Position;
};

struct TextEmotionIndexInfo2
{
    std::string Name;  // the token as written
    int CharIndex = 0; // output character under the image (the placeholder's last)
    float Size = 32.0f;
};

// Link elements and position tags; fills both lists anew.
std::string RewriteLinksAndPositions(const std::string& markup, std::vector<HrefInfo>& hrefs,
                                     std::vector<PosIndexInfo>& positions);
// Emotion tokens of exactly three characters become the placeholder (one following space is
// dropped unless it ends the text); fills `emotions` anew and moves the link and position
// indexes onto the characters shown.
std::string ReplaceEmotionTokens(const std::string& text, std::vector<TextEmotionIndexInfo2>& emotions,
                                 std::vector<HrefInfo>& hrefs, std::vector<PosIndexInfo>& positions);
} // namespace VqGUI
