#pragma once
// Start and end of the scripting runtime for the process, and the internal calls (the native
// functions scripts call by name) that its start registers. Script modules are linked into
// the program, so starting keeps what can be seen: the console lines, the search paths and
// the internal calls.
#include <string>
#include <vector>

// Once at start-up; false when the runtime does not start. The first path is the folder
// of the assemblies; the calling thread becomes the runtime's main thread.
bool InitializeMonoFromMain(const std::vector<std::string>& paths, const std::string& configPath, int argc,
                            const char** argv, bool enableDebugger);
void CleanupMono();
// The runtime's security checks are not part of the linked runtime: nothing to set.
void SetSecurityMode();
// The search paths given to the start, kept until the clean-up.
const std::vector<std::string>& GetMonoPathContainer();

// Each module adds the function that registers its internal calls, before the runtime
// starts; the start runs them in registration order.
void AddInternalCallRegistration(void (*registerCalls)());
void RegisterAllInternalCalls();

// Tests only: forgets the search paths and the registrations.
void ResetMonoRuntimeForTests();
