// The colour-markup formats of item texts: one per quality colour and the two expiry styles.
// Each takes the text as argument {0}.
#pragma once

namespace GameLogic
{
class ColorString
{
public:
    // The engine's rich-text colour tags, which every text these wrap is shown with.
    static constexpr const char* kQuality[6] = {
        "<color=#FFFFFF>{0}</color>", "<color=#00FF00>{0}</color>", "<color=#0080FF>{0}</color>",
        "<color=#FF0000>{0}</color>", "<color=#FF8040>{0}</color>", "<color=#FFFF00>{0}</color>",
    };
    static constexpr const char* kDeadLineNormal = "<color=#C8C8C8>{0}</color>";
    static constexpr const char* kDeadLineWarning = "<color=#FF3030>{0}</color>";
};
} // namespace GameLogic
