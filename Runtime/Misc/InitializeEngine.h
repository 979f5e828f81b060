#pragma once
// The engine core's fixed start-up and shut-down sequences, below the player's: the half
// without graphics (main thread, classes, messages, manager context, modules, screen), the
// graphics half (jobs, shader runtime, post-initialisation, message handlers, built-in
// resources, default shaders) and the clean-up of both in reverse.

// Always true. Runs once at launch.
bool InitializeEngineNoGraphics();
// Always true; the argument has no effect. A second call while graphics are initialised
// returns at once.
bool InitializeEngineGraphics(bool batchMode = false);
// Always true; does nothing unless graphics were initialised.
bool CleanupEngineGraphics();
// Finishes rendering, deletes every object, cleans up classes, modules, rendering services,
// graphics, jobs, cursors and the screen manager.
void CleanupEngine();

bool IsEngineGraphicsInitialized();
// The engine version text logged when graphics start.
const char* GetEngineVersionText();

// Classes registered beside the engine's own at start-up (a program's or a test's). Null
// registers none.
void SetEngineExtraClassRegistration(void (*registerClasses)());

// Tests only: graphics counted as not initialised again.
void ResetEngineInitializationForTests();
