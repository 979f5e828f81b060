// The orderly release of the game's process-wide managers when the application ends.
#pragma once

namespace AppLogic
{
// Releases the managers held by Singleton and VqSingleton, users before what they use: the login
// worker first (it may still call into the others), then the application and game managers (their
// destructors leave the message handlers they joined and disconnect), the stores that removed
// their delegates from the bridge's receiver, the configuration tables, and the bridge last.
// Left to the static destructors after main returns, they would run in no defined order, and a
// destructor could reach a holder whose static is already gone. Called from the application's
// end, after the engine's clean-up; a later Get creates a fresh manager.
void ReleaseGameSingletons();
} // namespace AppLogic
