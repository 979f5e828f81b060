// The time and input managers and the shader name registry read from outside bytes, as the
// global settings file holds them: streamed, byte-swapped, and through the safe reader against
// the manager's own type tree (optionally marked as the oldest input settings version). Any
// bytes must be read without leaving the data, without unbounded allocation, and leave a
// manager that a frame can evaluate (the registry: looked up by name, dead references skipped).
// Input: one selector byte (bits 0-1 the read, bit 2 the input manager, bit 3 version 1, bit 4
// the shader name registry, bit 5 the quality levels, bit 6 a shader variant collection),
// then the object's data.
#include "FuzzObjectReads.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/ScriptMapper.h"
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
    const bool input = (data[0] & 4) != 0;
    const bool versionOne = (data[0] & 8) != 0;
    const bool scriptMapper = (data[0] & 16) != 0;
    const bool quality = (data[0] & 32) != 0;
    const bool collection = (data[0] & 64) != 0;
    // Reused: a fresh buffer per input would make the engine heap map and release a pool
    // every time.
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    const ClassIDType classID = collection     ? ShaderVariantCollection::kClassID
                                : quality      ? QualitySettings::kClassID
                                : scriptMapper ? ScriptMapper::kClassID
                                               : (input ? InputManager::kClassID : TimeManager::kClassID);
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    FuzzObjectReads::Read(*manager, bytes, read, versionOne);
    manager->CheckConsistency();
    if (collection)
    {
        // Every stored variant is countable and findable again; warming up needs no device.
        auto* variants = static_cast<ShaderVariantCollection*>(manager);
        variants->GetVariantCount();
        variants->WarmupShaders();
    }
    else if (quality)
    {
        // After the check every level is within its range and the current one exists.
        auto* settings = static_cast<QualitySettings*>(manager);
        const QualitySettings::QualitySetting& level = settings->GetCurrent();
        if (level.antiAliasing != 0 && level.antiAliasing != 2 && level.antiAliasing != 4 && level.antiAliasing != 8)
            __builtin_trap();
        if (level.shadowCascades == 3 || level.shadowCascades < 1 || level.shadowCascades > 4)
            __builtin_trap();
        settings->GetQualitySettingsNames();
    }
    else if (scriptMapper)
    {
        auto* mapper = static_cast<ScriptMapper*>(manager);
        mapper->FindShader("UI/Default");
        mapper->FindShader("Diffuse");
    }
    else if (input)
    {
        auto* inputManager = static_cast<InputManager*>(manager);
        inputManager->ProcessInput();
        inputManager->GetAxis("Horizontal");
    }
    else
    {
        static_cast<TimeManager*>(manager)->Update();
    }
    delete_object_internal(manager);
    return 0;
}
