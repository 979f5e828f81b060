#pragma once
// OrvaneLogWriter: the text writer that becomes the runtime's console output at start-up, so
// what scripts write to the console reaches the engine console (the console handler and the
// console file, not the log callbacks). One character per Write(char) call, one console text.
#include "Platform/ManagedRuntime/Console.h"

#include <string>

struct MonoString;

namespace OrvaneEngine
{
struct OrvaneLogWriter : System::IO::TextWriter
{
    // Installs a new writer as the runtime's console output.
    static void Init();
    static const char* get_Encoding() { return "utf-8"; }

    void Write(char value) override;
    void Write(const std::string& value) override;

    // Null is ignored.
    static void WriteStringToOrvaneLog(MonoString* text);
    static void WriteStringToOrvaneLog(const std::string& text);

    // The class and its internal call.
    static void Register();
};
} // namespace OrvaneEngine
