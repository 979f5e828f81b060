/*
 * Sends what scripts write to the console on to the engine console. Init installs an instance as
 * the runtime's output, both Write overloads funnel into WriteStringToOrvaneLog, and Register
 * exposes the class and that call to scripts.
 */
#include "scripting-api/OrvaneLogWriter.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace OrvaneEngine
{
void OrvaneLogWriter::Init()
{
    System::Console::SetOut(ScriptRef<System::IO::TextWriter>(new OrvaneLogWriter()));
}

void OrvaneLogWriter::Write(char value)
{
    WriteStringToOrvaneLog(std::string(1, value));
}

void OrvaneLogWriter::Write(const std::string& value)
{
    WriteStringToOrvaneLog(value);
}

void OrvaneLogWriter::WriteStringToOrvaneLog(MonoString* text)
{
    if (text != nullptr)
        WriteStringToOrvaneLog(text->text);
}

void OrvaneLogWriter::WriteStringToOrvaneLog(const std::string& text)
{
    // The text is passed as an argument, not as the format, so a percent sign in a script's
    // message, as in "50%d", prints as it stands.
    printf_console("%s", text.c_str());
}

void OrvaneLogWriter::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "OrvaneLogWriter")
        .Parent(mono_orvane_class_for_cpp_type(typeid(System::IO::TextWriter)))
        .Sealed()
        .CppType<OrvaneLogWriter>();
    // The cast picks the MonoString overload. The name alone is ambiguous because a std::string
    // version exists too.
    InternalCallBinder<MonoObject*>("OrvaneEngine.OrvaneLogWriter")
        .Static<static_cast<void (*)(MonoString*)>(&WriteStringToOrvaneLog)>("WriteStringToOrvaneLog");
}
} // namespace OrvaneEngine
