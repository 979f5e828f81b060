/*
 * Keeps the registered host pointer and a do-nothing fallback that logs its first use.
 */
#include "Runtime/Input/KeyboardHost.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_KeyboardHostDefaultLogged = false;
} // namespace

KeyboardHost* KeyboardHostRegistry::g_Registered = nullptr;

KeyboardHost& KeyboardHostRegistry::Default()
{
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
    KeyboardHostRegistry::g_Registered = host;
    // Cleared on every change, so the default logs again the next time it has to answer.
    s_KeyboardHostDefaultLogged = false;
}
