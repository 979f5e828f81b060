#pragma once
// The on-screen keyboard, in its first form: it is initialised at launch and remembers
// whether scripts asked to show it.

namespace KeyboardDelegate
{
void Initialize();
bool IsInitialized();
bool IsShown();
void ResetForTests();
} // namespace KeyboardDelegate

void OrvaneKeyboard_Show();
