#pragma once
// Registers the UI's script classes ("OrvaneEngine.UI.dll") once, base classes first.
void RegisterUIScriptClasses();
