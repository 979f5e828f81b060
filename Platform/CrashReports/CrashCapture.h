#pragma once
// What a crash leaves behind. Uncaught C++ exceptions are always logged with their stack;
// fatal signals leave a text crash log only once capture has been enabled, so a build that
// never asks for it writes nothing to disk.
#include <cstdint>
#include <string>

namespace CrashCapture
{
// Sets the terminate handler that logs "Uncaught exception: TYPE: WHAT\nSTACK" to the
// standard error and then calls the scripting runtime's handler, which chains on to the one
// set before it. Idempotent.
void InstallUncaughtExceptionLogging();

// From now on SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP write one crash log into
// the folder (created when missing) before the signal takes its default course. The handler
// runs on its own stack and only makes async-signal-safe calls. False when the folder is
// empty or the handlers could not be set.
bool Enable(const std::string& folder);
// Gives the calling thread an alternate signal stack of its own (signal stacks are per thread),
// so that a stack overflow there still writes its log. Every thread the engine starts calls it
// first; it may run before Enable. False when no stack could be set.
bool PrepareThread();
// Tests only: puts the earlier handlers back.
void DisableForTests();

// The running executable's identity as logs name it: the first 16 bytes of its ELF build ID
// as 32 lowercase hexadecimal digits, or empty when it carries no build ID.
std::string ExecutableImageIdentifier();
// Where the running executable is mapped (its load bias; 0 for a fixed-address executable).
uint64_t ExecutableLoadAddress();
} // namespace CrashCapture
