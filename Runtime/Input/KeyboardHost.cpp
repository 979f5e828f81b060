#include "Runtime/Input/KeyboardHost.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Main thread only, as the keyboard is.
KeyboardHost* s_KeyboardHost = nullptr;
bool s_KeyboardHostDefaultLogged = false;
} // namespace

KeyboardHost& GetKeyboardHost()
{
    if (s_KeyboardHost != nullptr)
        return *s_KeyboardHost;
    static KeyboardHost s_Default;
    if (!s_KeyboardHostDefaultLogged)
    {
        s_KeyboardHostDefaultLogged = true;
        printf_console("No keyboard host registered: the on-screen keyboard does not show\n");
    }
    return s_Default;
}

void SetKeyboardHost(KeyboardHost* host)
{
    s_KeyboardHost = host;
    s_KeyboardHostDefaultLogged = false;
}
