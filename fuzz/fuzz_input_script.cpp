// The run command's input script (--input FILE) is a text from outside: any bytes must parse
// into events within their bounds (keyboard lines with well-formed text), and playing them must
// never touch a record that is gone; keyboard lines type on the headless keyboard and every
// back line reaches the back key once.
#include "Platform/Application/TouchScript.h"
#include "Runtime/Utilities/UTF8.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    std::vector<TouchScriptEvent> events = TouchScript::Parse(text, &errors);
    int lastFrame = 1;
    int backLines = 0;
    for (const TouchScriptEvent& event : events)
    {
        backLines += event.key == TouchScriptKey::kBack;
        // A keyboard line carries well-formed, non-empty text only when it types.
        if ((event.key == TouchScriptKey::kText || event.key == TouchScriptKey::kWait) &&
            (event.text.empty() || !IsWellFormedUTF8(event.text)))
            __builtin_trap();
        if (event.key != TouchScriptKey::kText && event.key != TouchScriptKey::kWait && !event.text.empty())
            __builtin_trap();
        if (event.frame < lastFrame || event.frame > TouchScript::kMaxFrame || event.phase < 0 || event.phase > 4 ||
            !std::isfinite(event.point.x) || !std::isfinite(event.point.y))
            __builtin_trap();
        lastFrame = event.frame;
    }
    // Playing a bounded number of frames: the script's own, at most a few thousand.
    TouchView view(0, 0, 320, 568);
    TouchScriptPlayer player(std::move(events), &view);
    int backs = 0;
    player.SetBackKeySink([&backs] { ++backs; });
    // A wait line's text is seen logged every third frame: the script holds, then plays on.
    int frame = 0;
    player.SetLoggedCheck([&frame](const std::string&) { return frame % 3 == 0; });
    for (; frame < 4096 && !player.Finished(); ++frame)
        player.PlayNextFrame(
            [](const TouchSet& touches, const TouchSet& all)
            {
                if (touches.size() != 1 || !touches[0] || all.empty())
                    __builtin_trap();
            });
    if (player.Finished() && backs != backLines)
        __builtin_trap();
    return 0;
}
