#pragma once
// The run-time's one-time set-up and final tear-down around everything the engine does.
// RuntimeInitialize is the first engine call of the process and defines the main thread.

// Does nothing when already initialised. Records the calling thread as the main thread,
// sets up the memory manager's static state, starts the virtual file system (the local
// file system as its root) and runs the start-up registry.
void RuntimeInitialize();
// Does nothing unless initialised. Runs the registry's clean-ups (in reverse order), stops
// the virtual file system, releases the log handlers and tears the memory manager's static state down.
void RuntimeCleanup();

bool IsRuntimeInitialized();
