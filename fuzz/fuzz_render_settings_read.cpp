// The renderer's settings asset comes from the global settings file, the scene settings with
// their baked occlusion block from every scene file: any bytes are read as one (streamed,
// byte-swapped, or checked against the class's own tree, optionally as version 1), then used as
// the renderer uses them (each built-in setting turned into a material, the preloaded warm-up;
// the occlusion block handed to a module, measured and released) and written back.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 scene settings, bit 4 with
// an occlusion module), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void RegisterSettingsClasses()
{
    RegisterClass_Material();
    RegisterClass_GraphicsSettings();
    RegisterClass_SceneSettings();
    RegisterClass_OcclusionPortal();
}

// Loads a copy of the block; the size it reports must be the size it was given.
class CopyingUmbra : public IUmbra
{
public:
    const Umbra::Tome* LoadUmbraTome(const uint8_t* data, size_t size) override
    {
        if (data == nullptr || size == 0)
            return nullptr;
        auto* block = new uint8_t[size + sizeof(size_t)];
        std::memcpy(block, &size, sizeof(size_t));
        std::memcpy(block + sizeof(size_t), data, size);
        ++loaded;
        return reinterpret_cast<const Umbra::Tome*>(block + sizeof(size_t));
    }
    void CleanupUmbraTomeData(const Umbra::Tome* tome) override
    {
        if (tome == nullptr)
            return;
        --loaded;
        delete[](reinterpret_cast<const uint8_t*>(tome) - sizeof(size_t));
    }
    size_t GetTomeSize(const Umbra::Tome* tome) override
    {
        size_t size = 0;
        std::memcpy(&size, reinterpret_cast<const uint8_t*>(tome) - sizeof(size_t), sizeof(size_t));
        return size;
    }
    int GetUmbraObjectCount(const Umbra::Tome*) override { return 0; }
    int GetObjectUserID(const Umbra::Tome*, int) override { return -1; }

    int loaded = 0;
};

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRecordingDevice::StartOnce(&RegisterSettingsClasses);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 4) != 0;
    if (data[0] & 8)
    {
        static CopyingUmbra umbra;
        SetIUmbra((data[0] & 16) ? &umbra : nullptr);
        auto* settings = static_cast<SceneSettings*>(
            Object::Produce(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*settings, bytes, read, versionOne);
        Require(settings->ShouldWriteForBuild() == settings->HasOcclusionData());
        FuzzObjectReads::WriteBack(*settings);
        DestroySingleObject(settings);
        Require(umbra.loaded == 0);
        SetIUmbra(nullptr);
    }
    else
    {
        auto* settings = static_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*settings, bytes, read, versionOne);
        for (int type = 0; type < 3; ++type)
        {
            Orvane::Material* material = nullptr;
            settings->GetBuiltinShaderSettings(type).CreateMaterialIfNeeded(material, type == 1 ? 1 : 2);
            if (material != nullptr)
                DestroySingleObject(material);
        }
        settings->WarmupPreloadedShaders();
        FuzzObjectReads::WriteBack(*settings);
        DestroySingleObject(settings);
    }
    return 0;
}
