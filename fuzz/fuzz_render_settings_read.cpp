// Render settings arrive in the global settings file, in downloaded scenes and in bundles: a LOD
// group, the renderer's graphics settings or a scene's settings with their baked occlusion block
// is read from any bytes (streamed, byte-swapped, or checked against the class's own tree,
// optionally as version 1), then used as the renderer uses it and written back. A LOD group's
// levels go through LOD selection at a distance taken from the input: no level count, height or
// width may make selection read past its eight levels or divide its way into a crash. Each
// built-in shader setting is turned into a material and the preloaded collections warmed up.
// The occlusion block is handed to a module (or kept without one), measured and released.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 3-4 the record: 0 a LOD
// group, 1 graphics settings, 2 scene settings, 3 scene settings with an occlusion module; with
// bit 5 set, bit 3 picks a flare asset or a lens flare instead), one distance byte, then the data.
// A flare's elements are laid out in its texture layout and turned into quads: no layout or image
// index may divide by zero or place an image from outside the table.
#include "FuzzRequire.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"
#include "FuzzUmbra.h"

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/ScreenVertex.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace RenderSettingsReadFuzz
{
// The settings classes are core classes; materials come with the shader module.
void RegisterSettingsClasses()
{
    RegisterClass_Material();
}

using FuzzUmbra::CopyingUmbra;

using FuzzRequire::Require;

void ExerciseFlare(const dynamic_array<uint8_t>& bytes, int read, bool versionOne, float distance)
{
    auto* flare = static_cast<Flare*>(Object::Produce(Flare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*flare, bytes, read, versionOne);
    flare->CheckConsistency();
    const int layout = flare->GetTextureLayout();
    Require(layout >= 0 && layout <= Flare::kLastTextureLayout);
    FlareManager::ElementRecord record;
    record.textureLayout = layout;
    record.brightness = distance * 0.01f;
    record.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    record.cameraPosition = Vector3f(distance * 0.1f, -distance * 0.05f, -distance);
    record.halfTexelX = record.halfTexelY = 1.0f / 64.0f;
    for (const Flare::FlareElement& element : flare->GetElements())
    {
        Require(std::isfinite(element.m_Size) && std::isfinite(element.m_Position));
        record.element = element;
        ScreenVertex quad[FlareManager::kVerticesPerElement];
        FlareManager::WriteElementVertices(record, (read & 1) != 0, quad);
    }
    FuzzObjectReads::WriteBack(*flare);
    DestroySingleObject(flare);
}

void ExerciseLensFlare(const dynamic_array<uint8_t>& bytes, int read, bool versionOne)
{
    auto* lens = static_cast<LensFlare*>(Object::Produce(LensFlare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*lens, bytes, read, versionOne);
    lens->CheckConsistency();
    Require(std::isfinite(lens->GetBrightness()) && std::isfinite(lens->GetFadeSpeed()));
    FuzzObjectReads::WriteBack(*lens);
    DestroySingleObject(lens);
}
} // namespace RenderSettingsReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RenderSettingsReadFuzz;
    FuzzRecordingDevice::StartOnce(&RegisterSettingsClasses);
    if (size < 2)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 2, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 4) != 0;
    const int record = (data[0] >> 3) & 3;
    if ((data[0] & 0x20) != 0)
    {
        if ((record & 1) == 0)
            ExerciseFlare(bytes, read, versionOne, static_cast<float>(data[1]));
        else
            ExerciseLensFlare(bytes, read, versionOne);
    }
    else if (record == 0)
    {
        auto* group =
            static_cast<LODGroup*>(Object::Produce(LODGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*group, bytes, read, versionOne);
        group->CheckConsistency();
        FuzzObjectReads::WriteBack(*group);

        static LODGroupManager* manager = new LODGroupManager(kMemCulling);
        const LODGroupDescription description = group->Describe();
        const int index = manager->AddLODGroup(description, nullptr, group->GetLocalReferencePoint(), group->GetSize());
        SceneCullingParameters parameters;
        parameters.isOrthographic = (data[1] & 1) != 0;
        parameters.orthoSize = static_cast<float>(data[1]) * 0.25f;
        parameters.lodFieldOfView = 60.0f;
        uint8_t masks[2] = {};
        float fades[2] = {};
        for (int frame = 0; frame < 3; ++frame)
        {
            manager->CalculateLODMasks(parameters, 0.1f, masks, fades);
            for (uint32_t level = 0; level < 9; ++level)
                (void)LODGroupManager::CalculateLODFade(1, 1u << level, masks, fades);
        }
        manager->RemoveLODGroup(index);
        DestroySingleObject(group);
    }
    else if (record == 1)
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
    else
    {
        static CopyingUmbra umbra;
        SetIUmbra(record == 3 ? &umbra : nullptr);
        auto* settings = static_cast<SceneSettings*>(
            Object::Produce(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*settings, bytes, read, versionOne);
        Require(settings->ShouldWriteForBuild() == settings->HasOcclusionData());
        FuzzObjectReads::WriteBack(*settings);
        DestroySingleObject(settings);
        Require(umbra.loaded == 0);
        SetIUmbra(nullptr);
    }
    return 0;
}
