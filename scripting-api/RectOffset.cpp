#include "scripting-api/RectOffset.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine
{
std::string RectOffset::ToString() const
{
    return "RectOffset (l:" + std::to_string(left) + " r:" + std::to_string(right) + " t:" + std::to_string(top) +
           " b:" + std::to_string(bottom) + ")";
}

void RectOffset::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "RectOffset").Serializable().CppType<RectOffset>();
}
} // namespace OrvaneEngine
