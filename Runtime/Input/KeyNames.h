#pragma once
// Key codes and their names: a fixed table of 570 names indexed by key code (codes without
// a key have the empty name) and the map back from name to code that the input manager's
// class initialisation fills.
#include <string>

enum
{
    kKeyCodeCount = 570,
    kMouseButtonKeyCode = 323,    // mouse button n is 323 + n
    kJoystickButtonKeyCode = 330, // "joystick button b" (any joystick) is 330 + b
};

// The table entry for codes below 570, the empty string otherwise.
const std::string& KeyToString(int keyCode);
// 0 for the empty name and for names not in the map (or while the map does not exist).
int StringToKey(const std::string& name);

// Fills the name-to-code map once: every code in ascending order, so a name appearing more
// than once maps to its highest code.
void SetupKeyNameMapping();
void CleanupKeyNameMapping();
