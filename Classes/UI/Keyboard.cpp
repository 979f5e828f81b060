#include "Classes/UI/Keyboard.h"

namespace
{
bool s_Initialized = false;
bool s_Shown = false;
} // namespace

namespace KeyboardDelegate
{
void Initialize()
{
    s_Initialized = true;
}
bool IsInitialized()
{
    return s_Initialized;
}
bool IsShown()
{
    return s_Shown;
}
void ResetForTests()
{
    s_Initialized = false;
    s_Shown = false;
}
} // namespace KeyboardDelegate

void OrvaneKeyboard_Show()
{
    s_Shown = true;
}
