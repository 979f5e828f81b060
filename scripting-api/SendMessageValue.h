#pragma once
// The value a script passes with a message sent by method name: nothing, a number, a bool, a
// string or any script object. The engine receives it boxed and fits it to the receiving
// method's parameter.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstdint>
#include <string>
#include <variant>

namespace OrvaneEngine
{
enum class SendMessageOptions : int
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

using SendMessageValue = std::variant<std::monostate, int32_t, float, double, bool, std::string, MonoObject*>;

// Null for nothing (or a null object).
ScriptRef<MonoObject> BoxSendMessageValue(const SendMessageValue& value);
} // namespace OrvaneEngine
