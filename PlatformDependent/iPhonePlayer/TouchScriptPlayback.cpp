#include "PlatformDependent/iPhonePlayer/TouchScriptPlayback.h"

#include "Platform/Application/TouchScript.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Utilities/LogAssert.h"

#include <fstream>
#include <memory>

namespace
{
std::unique_ptr<TouchScriptPlayer> s_Player;
} // namespace

bool OrvaneLoadInputScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        ErrorString(("Input script: cannot open " + path).c_str());
        return false;
    }
    std::string text(TouchScript::kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > TouchScript::kMaxFileSize)
    {
        ErrorString(("Input script: " + path + " is larger than the 4 MiB a script may be").c_str());
        return false;
    }
    std::vector<std::string> errors;
    std::vector<TouchScriptEvent> events = TouchScript::Parse(text, &errors);
    for (const std::string& error : errors)
        ErrorString(("Input script " + path + ": " + error + " (line skipped)").c_str());
    s_Player = std::make_unique<TouchScriptPlayer>(std::move(events), GetEngineTouchView());
    s_Player->SetBackKeySink(OrvanePressBackKey);
    s_Player->SetKeyStateSink([](int key, bool down) { OrvaneSetKeyState(key, down ? 1 : 0); });
    return true;
}

void OrvanePlayInputScriptFrame()
{
    if (!s_Player)
        return;
    s_Player->PlayNextFrame([](const TouchSet& touches, const TouchSet& allTouches)
                            { OrvaneSendTouchesMoved(touches, allTouches); });
}

void ResetInputScriptForTests()
{
    s_Player.reset();
}
