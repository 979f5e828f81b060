#pragma once
// The engine's managed MonoBehaviour class, which the library's script components derive from.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine::Networking
{
inline MonoClass* MonoBehaviourBaseClass()
{
    return mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
}
} // namespace OrvaneEngine::Networking
