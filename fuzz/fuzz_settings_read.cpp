// The player and build settings and the Resources container read from outside bytes, as the global settings file holds
// them: streamed, byte-swapped, and through the safe reader against the class's own type
// tree. Any bytes must be read without leaving the data or allocating without bound, and
// leave settings whose queries answer.
// Input: one selector byte (bits 0-1 the read, bit 2 the build settings, bit 3 the Resources
// container), then the data.
#include "FuzzObjectReads.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    const int read = data[0] & 3;
    const bool build = (data[0] & 4) != 0;
    const bool resources = (data[0] & 8) != 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    const ClassIDType classID = resources ? ResourceManager::kClassID
                                : build   ? BuildSettings::kClassID
                                          : PlayerSettings::kClassID;
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    FuzzObjectReads::Read(*object, bytes, read, false);
    object->CheckConsistency();
    object->AwakeFromLoad(kDidLoadFromDisk);
    if (resources)
    {
        auto* container = static_cast<ResourceManager*>(object);
        // Sorted after the read, so every stored asset is found by its own ID.
        for (const ResourceManager::Dependency& entry : container->GetDependentAssets())
        {
            dynamic_array<int> out(kMemTempAlloc);
            container->FindDependencies(entry.m_Object.GetInstanceID(), out);
            if (out.empty() || out[0] != entry.m_Object.GetInstanceID())
                __builtin_trap();
        }
        container->GetPathRange("Prefabs/Enemy");
    }
    else if (build)
    {
        auto* settings = static_cast<BuildSettings*>(object);
        settings->GetSceneIndex("level");
        settings->GetScenePathName(0);
        settings->GetHashOfClass(1);
    }
    else
    {
        auto* settings = static_cast<PlayerSettings*>(object);
        if (settings->GetRenderingPath() < 0 || settings->GetRenderingPath() > 3)
            __builtin_trap();
        settings->GetAutoRotationAllowed(settings->GetDefaultScreenOrientation());
    }
    delete_object_internal(object);
    return 0;
}
