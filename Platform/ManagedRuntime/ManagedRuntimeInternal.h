#pragma once
// Shared state of the runtime's source files; not for use outside Platform/ManagedRuntime.
#include "Platform/ManagedRuntime/ManagedRegistry.h"

#include <memory>
#include <mutex>

namespace ManagedRuntimeInternal
{
// A boxed value type: a copy of the value, instanceSize bytes. Final: mono_object_unbox tells a
// box by its exact type.
struct BoxedValue final : MonoObject
{
    std::unique_ptr<unsigned char[]> data;
};

MonoObject* MakeBoxedValue(MonoClass* klass) noexcept;

// mono_orvane_object_register_new for an object just made here, that nothing else holds or
// can reach yet.
void RegisterUnsharedNewObject(MonoObject* object);

// Guards what the runtime makes on demand after registration (array classes, type objects).
std::mutex& LazyCreationMutex();

// Every registered image, in registration order; nothing may register meanwhile.
void ForEachImage(void (*visit)(MonoImage* image, void* userData), void* userData);

// Run by the registry's test reset.
void ResetObjectsForTests();
void ResetHandlesForTests();
void ResetThreadsForTests();

// "Ns.Class:Method ()", the frame of a stack trace.
std::string FrameText(MonoMethod* method);
} // namespace ManagedRuntimeInternal
