#pragma once
// The one reset hook of every process-wide UI state: the list pools, the registries and the
// rebuilder pool, the static events the UI subscribes to, the canvas events and the screen
// values tests set. Tests call it between tests; the process never needs to.
namespace OrvaneEngine::UI
{
void ResetUIStatics();
} // namespace OrvaneEngine::UI
