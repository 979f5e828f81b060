/*
 * Builds a fixed table of names by key code and, on request, the reverse map for lookups by name.
 * The table is created on first use and then kept, so KeyToString needs no setup call, whereas
 * StringToKey depends on SetupKeyNameMapping and answers 0 again after CleanupKeyNameMapping.
 */
#include "Runtime/Input/KeyNames.h"

#include <array>
#include <map>
#include <memory>

namespace
{
using KeyNameTable = std::array<std::string, kKeyCodeCount>;

KeyNameTable BuildKeyNameTable()
{
    KeyNameTable names;
    names[8] = "backspace";
    names[9] = "tab";
    names[12] = "clear";
    names[13] = "return";
    names[19] = "pause";
    names[27] = "escape";
    names[32] = "space";
    // Here the code is the ASCII character it names; 37, the percent sign, keeps the empty name.
    for (int code = 33; code <= 64; ++code)
    {
        if (code != 37)
            names[code] = std::string(1, static_cast<char>(code));
    }
    // Runs from "[" to "z", so letters are named in lower case (97 is "a") and codes 65 to 90 stay
    // nameless.
    for (int code = 91; code <= 122; ++code)
        names[code] = std::string(1, static_cast<char>(code));
    names[127] = "delete";
    for (int i = 0; i <= 95; ++i)
        names[160 + i] = "world " + std::to_string(i);
    for (int i = 0; i <= 9; ++i)
        names[256 + i] = "[" + std::to_string(i) + "]";
    static const char* const kKeypadAndNavigation[] = {"[.]",    "[/]", "[*]",     "[-]",      "[+]",  "enter",
                                                       "equals", "up",  "down",    "right",    "left", "insert",
                                                       "home",   "end", "page up", "page down"};
    // The first entry lands on 266, so "enter" is 271 and "up" is 273; reordering the list would
    // change which code a name means.
    for (int i = 0; i < 16; ++i)
        names[266 + i] = kKeypadAndNavigation[i];
    for (int i = 1; i <= 15; ++i)
        names[281 + i] = "f" + std::to_string(i);
    static const char* const kModifiersAndSystem[] = {
        "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
        "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
        "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
        "break",       "menu",      "power",       "euro",        "undo"};
    for (int i = 0; i < 23; ++i)
        names[300 + i] = kModifiersAndSystem[i];
    for (int i = 0; i <= 6; ++i)
        names[kMouseButtonKeyCode + i] = "mouse " + std::to_string(i);
    for (int i = 0; i < 20; ++i)
        names[kJoystickButtonKeyCode + i] = "joystick button " + std::to_string(i);
    // Each joystick takes twenty codes: button 3 of joystick 2 is 350 + 20 + 3 = 373, and button
    // 19 of joystick 11 is 569, the last slot of the table.
    for (int joystick = 1; joystick <= 11; ++joystick)
    {
        for (int button = 0; button < 20; ++button)
            names[350 + (joystick - 1) * 20 + button] =
                "joystick " + std::to_string(joystick) + " button " + std::to_string(button);
    }
    return names;
}

const KeyNameTable& GetKeyNameTable()
{
    static const KeyNameTable s_Table = BuildKeyNameTable();
    return s_Table;
}

std::unique_ptr<std::map<std::string, int>> g_NameToKey;
} // namespace

const std::string& KeyToString(int keyCode)
{
    static const std::string s_Empty;
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return s_Empty;
    return GetKeyNameTable()[static_cast<size_t>(keyCode)];
}

int StringToKey(const std::string& name)
{
    // The empty name is refused before the lookup because the map does hold an entry for it, left
    // by the codes without a key.
    if (name.empty() || g_NameToKey == nullptr)
        return 0;
    auto found = g_NameToKey->find(name);
    return found != g_NameToKey->end() ? found->second : 0;
}

void SetupKeyNameMapping()
{
    if (g_NameToKey != nullptr)
        return;
    g_NameToKey = std::make_unique<std::map<std::string, int>>();
    const KeyNameTable& names = GetKeyNameTable();
    for (int code = 0; code < kKeyCodeCount; ++code)
        (*g_NameToKey)[names[static_cast<size_t>(code)]] = code;
}

void CleanupKeyNameMapping()
{
    g_NameToKey.reset();
}
