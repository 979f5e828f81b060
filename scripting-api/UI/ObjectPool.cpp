/*
 * Reports a repeated release as an error; the caller then returns normally.
 */
#include "scripting-api/UI/ObjectPool.h"

#include "scripting-api/Debug.h"

namespace OrvaneEngine::UI
{
void LogPoolDoubleRelease()
{
    Debug::LogError("An object was released to its pool a second time; the second release is ignored.");
}
} // namespace OrvaneEngine::UI
