/*
 * Builds a script string array from native texts, converting and storing one element at a time in
 * input order.
 */
#include "scripting-api/ScriptStringArray.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/ScriptString.h"

#include <cstdint>

namespace OrvaneEngine
{
MonoArray* NewScriptStringArray(const std::vector<std::string>& texts)
{
    // The elements are string references, hence the pointer size; an empty vector asks for length
    // 0 and skips the loop.
    ScriptingArrayPtr array = scripting_array_new(mono_orvane_defaults().stringClass, static_cast<int>(sizeof(void*)),
                                                  static_cast<intptr_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, static_cast<intptr_t>(i), ScriptStringResult(texts[i]));
    return array;
}
} // namespace OrvaneEngine
