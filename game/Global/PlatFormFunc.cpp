/*
 * Forwards platform calls to the std::function slots of one shared table, held by a function-local
 * static. A filled slot is called and its result returned; an empty one falls through to a log
 * line, to the host's own text for the clipboard, or to the plug-in's free functions. Nothing here
 * takes a lock.
 */
#include "game/Global/PlatFormFunc.h"

#include "Libraries/Plugins/iOS/OrvanePlatFormFunc.h"
#include "scripting-api/Debug.h"

namespace
{
PlatFormFunc::Natives& Installed()
{
    // Built on first use, so SetNatives works even from another file's static initialiser.
    static PlatFormFunc::Natives natives;
    return natives;
}

// Straight to the engine log: the managed log itself raises alerts through here.
void Unplugged(const std::string& what)
{
    OrvaneEngine::Debug::Log("platform plug-in not installed: " + what);
}
} // namespace

void PlatFormFunc::SetNatives(Natives natives)
{
    // Replaces the whole table: a slot left empty in the new one drops the function installed
    // before.
    Installed() = std::move(natives);
}

void PlatFormFunc::OpenSystemSetDlg()
{
    if (Installed().openSystemSetDlg)
        return Installed().openSystemSetDlg();
    Unplugged("system settings");
}

void PlatFormFunc::MessageBox(const std::string& title, const std::string& text)
{
    if (Installed().messageBox)
        return Installed().messageBox(title, text);
    Unplugged("alert \"" + title + "\": " + text);
}

void PlatFormFunc::installApk(const std::string& url)
{
    if (Installed().installApk)
        return Installed().installApk(url);
    Unplugged("install link " + url);
}

static std::string& HostClipboard()
{
    static std::string text;
    return text;
}

void PlatFormFunc::CopytoClipboard(const std::string& text)
{
    if (Installed().copytoClipboard)
        return Installed().copytoClipboard(text);
    // The host keeps the text itself; what was copied is not logged.
    HostClipboard() = text;
    Unplugged("clipboard");
}

std::string PlatFormFunc::HostClipboardText()
{
    return HostClipboard();
}

float PlatFormFunc::GetBatteryQuantity()
{
    if (Installed().getBatteryQuantity)
        return Installed().getBatteryQuantity();
    // The lower-case name is the plug-in's free function, not this method, so the call does not
    // recurse.
    return getBatteryQuantity();
}

void PlatFormFunc::HideStatusBar(bool hidden)
{
    if (Installed().setStatusBarHidden)
        return Installed().setStatusBarHidden(hidden);
    Unplugged("status bar");
}

float PlatFormFunc::GetBrightness()
{
    if (Installed().getBrightness)
        return Installed().getBrightness();
    return getBrightness();
}

void PlatFormFunc::SetBrightness(float level)
{
    if (Installed().setBrightness)
        return Installed().setBrightness(level);
    setBrightness(level);
}
