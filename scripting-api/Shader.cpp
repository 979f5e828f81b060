#include "scripting-api/Shader.h"

#include "Runtime/Misc/ScriptingStringToProperty.h"

namespace OrvaneEngine
{
int Shader::PropertyToID(const std::string* name)
{
    return name != nullptr ? ScriptingStringToProperty(name->data(), name->size())
                           : ScriptingStringToProperty(nullptr, 0);
}
} // namespace OrvaneEngine
