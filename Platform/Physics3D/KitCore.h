#pragma once
// Inside the kit: its memory through the foundation's allocator and its error reports, which
// reach the error callback at once on the engine's thread and are queued during a step.
#include "Platform/Physics3D/PxFoundation.h"

#include <new>
#include <utility>

namespace physx
{
class PxScene;
}

namespace physx::kit
{
void* Allocate(size_t size, const char* typeName);
void Free(void* ptr);

template<class T, class... Args>
T* New(const char* typeName, Args&&... args)
{
    return new (Allocate(sizeof(T), typeName)) T(std::forward<Args>(args)...);
}
template<class T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object);
}

// Filtered by the foundation's error level.
void ReportError(PxErrorCode::Enum code, const char* message, const char* file, int line);
// While set on a thread, that thread's reports are queued on the scene.
void SetSteppingScene(PxScene* scene);
void QueueError(PxScene& scene, PxErrorCode::Enum code, const char* message, const char* file, int line);
} // namespace physx::kit
