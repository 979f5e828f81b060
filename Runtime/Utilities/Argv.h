#pragma once
// The process's command-line arguments and the engine's options. An option is written as
// '-' followed by its name; names compare without regard to ASCII case, values exactly.
#include <string>
#include <vector>

// Stores the arguments (not copied: the array must outlive the process's use of them),
// computes the batch-mode, automated and native-tests flags, and reads "stackTraceLogType".
void SetupArgv(int argc, const char* const* argv);

bool HasARGV(const std::string& name);
// The arguments after the first "-name" up to the next one beginning with '-'.
std::vector<std::string> GetValuesForARGV(const std::string& name);
// The first value, or the empty string.
std::string GetFirstValueForARGV(const std::string& name);

bool IsBatchmode();
// True unless "batchmode" or "automated" was given.
bool IsHumanControllingUs();
bool IsRunningUnitTests();
