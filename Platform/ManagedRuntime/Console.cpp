/*
 * Chooses between an installed writer and the one for standard output, under a mutex. Out returns
 * a counted reference, so the lock covers only the choice and the write itself runs without it.
 */
#include "Platform/ManagedRuntime/Console.h"

#include <cstdio>
#include <mutex>

namespace
{
struct StandardOutputWriter : System::IO::TextWriter
{
    void Write(char value) override { std::fputc(value, stdout); }
    // Written by length, so zero bytes inside the text are kept.
    void Write(const std::string& value) override { std::fwrite(value.data(), 1, value.size(), stdout); }
};

struct ConsoleState
{
    std::mutex mutex;
    // Null means none is installed, and Out falls back to standardOutput.
    ScriptRef<System::IO::TextWriter> installed;
    ScriptRef<System::IO::TextWriter> standardOutput{new StandardOutputWriter()};
};

// Never destroyed: writes may come during static destruction at exit.
ConsoleState& TheConsole()
{
    static ConsoleState* s_State = new ConsoleState();
    return *s_State;
}
} // namespace

namespace System
{
ScriptRef<IO::TextWriter> Console::Out()
{
    ConsoleState& console = TheConsole();
    std::lock_guard<std::mutex> lock(console.mutex);
    return console.installed ? console.installed : console.standardOutput;
}

void Console::SetOut(ScriptRef<IO::TextWriter> writer)
{
    ConsoleState& console = TheConsole();
    std::lock_guard<std::mutex> lock(console.mutex);
    console.installed = std::move(writer);
}
} // namespace System
