// Text and script assets, and the script manager's data, read from outside bytes as asset
// and global-manager files hold them: streamed, byte-swapped, and through the safe reader
// against the class's own type tree (optionally marked as the oldest version, which takes
// the assembly-identifier and assembly-name conversion paths). Any bytes must be read
// without leaving the data or unbounded allocation, and leave an object whose names can be
// queried.
// Input: one selector byte (bits 0-1 the read, bit 2 the script asset, bit 3 version 1,
// bit 4 the script manager), then the object's data.
#include "FuzzObjectReads.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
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
    const bool script = (data[0] & 4) != 0;
    const bool versionOne = (data[0] & 8) != 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    if ((data[0] & 16) != 0)
    {
        auto* manager =
            static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        FuzzObjectReads::Read(*manager, bytes, read, versionOne);
        for (const std::string& name : manager->GetAssemblyNames())
            (void)manager->GetAssemblyIndexFromAssemblyName(name);
        (void)manager->GetMonoScriptManager().GetScripts().size();
        delete_object_internal(manager);
        return 0;
    }

    auto* asset = static_cast<TextAsset*>(
        Object::Produce(script ? MonoScript::kClassID : TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*asset, bytes, read, versionOne);
    (void)asset->GetScriptClassName().size();
    (void)asset->GetScript().size();
    if (script)
        (void)static_cast<MonoScript*>(asset)->GetScriptFullClassName().size();
    delete_object_internal(asset);
    return 0;
}
