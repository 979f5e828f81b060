// The colour-markup formats of item texts: one per quality colour and the two expiry styles.
// Each takes the text as argument {0}.
#pragma once

namespace GameLogic
{
class ColorString
{
public:
    static constexpr const char* kQuality[6] = {
        "[c=FFFFFF]{0}[/c]", "[c=00FF00]{0}[/c]", "[c=0080FF]{0}[/c]",
        "[c=FF0000]{0}[/c]", "[c=FF8040]{0}[/c]", "[c=FFFF00]{0}[/c]",
    };
    static constexpr const char* kDeadLineNormal = "[c=C8C8C8]{0}[/c]";
    static constexpr const char* kDeadLineWarning = "[c=FF3030]{0}[/c]";
};
} // namespace GameLogic
