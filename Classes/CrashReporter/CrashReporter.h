#pragma once
// The shell's crash handling, set up before anything else at launch: uncaught exceptions
// are logged with their stack, and, when the bundle's "Orvane_CaptureCrashes" setting is
// true, fatal signals leave a crash log where the engine's crash-report reader finds it.

// True when crash logs will be written.
bool InitCrashHandling();
