#pragma once
// The runtime's console: a text writer that the process's standard output stands behind until
// someone installs another (the engine's log writer does at start-up). std::cout is never
// redirected; only writes through System::Console follow the installed writer.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <string>

namespace System::IO
{
// Every write reaches one of the two virtual writes.
struct TextWriter : MonoObject
{
    virtual void Write(char value) = 0;
    virtual void Write(const std::string& value) = 0;
    void WriteLine(const std::string& value)
    {
        Write(value);
        Write('\n');
    }
};
} // namespace System::IO

namespace System
{
struct Console
{
    // The installed writer; standard output's writer when none is. Held, so that a writer
    // replaced on another thread stays alive for a write in progress.
    static ScriptRef<IO::TextWriter> Out();
    // Null puts standard output's writer back.
    static void SetOut(ScriptRef<IO::TextWriter> writer);
    static void Write(const std::string& value) { Out()->Write(value); }
    static void WriteLine(const std::string& value) { Out()->WriteLine(value); }
    // Tests only: standard output's writer again.
    static void ResetForTests() { SetOut(nullptr); }
};
} // namespace System
