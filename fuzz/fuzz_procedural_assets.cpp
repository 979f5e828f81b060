// Procedural materials, their textures and package assets arrive in downloaded bundles: any
// bytes are read as one of the three (streamed, byte-swapped, or checked against the class's
// own tree, optionally as version 2), then used as the engine would without a kit computation:
// a texture is awakened (baked pixels go to a recording device), a material's inputs answer
// their getters, visibility expressions and preset, and each object is written back.
// Class 3 goes through the kit: a material and a texture read from the data are given the test
// package, one texture per output of its graph (each the read one's record for that output),
// and awakened, so the material links, generates and uploads every output.
// Input: one selector byte (bits 0-1 the read, bit 2 version 2, bits 3-4 the class), then data;
// for class 3 a 16-bit little-endian length of the material's bytes, those, then the texture's.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Platform/ProceduralTextures/Testing/SubstanceTestPackages.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ProceduralAssetsFuzz
{
// The package of the test graphs, made once: what a bundle's material points at.
SubstanceArchive& TestArchive()
{
    static SubstanceArchive* archive = []
    {
        auto* made = static_cast<SubstanceArchive*>(
            Object::Produce(SubstanceArchive::kClassID, 0, kMemSubstance, kCreateObjectDefault));
        made->SetName("package");
        made->SetPackageData(
            SubstanceTestPackages::Bytes({SubstanceTestPackages::SolidGraph(), SubstanceTestPackages::ImageGraph(0)}));
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }();
    return *archive;
}

// A material read from the bytes, linked, generated and uploaded against the test package.
void GenerateMaterial(const uint8_t* data, size_t size, int read)
{
    if (size < 2)
        return;
    const size_t materialSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    static dynamic_array<uint8_t> materialBytes, textureBytes;
    materialBytes.assign(data + 2, data + 2 + materialSize);
    textureBytes.assign(data + 2 + materialSize, data + size);
    auto* material = static_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
    FuzzObjectReads::Read(*material, materialBytes, read, false);
    auto* readTexture = static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    FuzzObjectReads::Read(*readTexture, textureBytes, read, false);
    material->SetSubstancePackage(&TestArchive());
    std::vector<ProceduralTexture*> outputs;
    material->GetTextures().clear();
    for (uint32_t uid : {201u, 202u, 203u, 401u})
    {
        auto* texture = static_cast<ProceduralTexture*>(
            Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->GetRecord() = readTexture->GetRecord();
        texture->GetRecord().packageUID = uid;
        texture->GetRecord().linkedUID = uid;
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        material->GetTextures().push_back(texture);
        outputs.push_back(texture);
    }
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    FuzzObjectReads::WriteBack(*material);
    DestroySingleObject(material);
    for (ProceduralTexture* texture : outputs)
        DestroySingleObject(texture);
    DestroySingleObject(readTexture);
}
} // namespace ProceduralAssetsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ProceduralAssetsFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterModule_Substance);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int kind = (data[0] >> 3) & 3;
    if (kind == 3)
    {
        GenerateMaterial(data + 1, size - 1, data[0] & 3);
        device->textureUploads.clear();
        device->samplerChanges.clear();
        device->ClearCalls();
        return 0;
    }
    const ClassIDType classes[] = {ProceduralMaterial::kClassID, ProceduralTexture::kClassID,
                                   SubstanceArchive::kClassID, ProceduralTexture::kClassID};
    Object* object = Object::Produce(classes[kind], 0, kMemBaseObject, kCreateObjectDefault);
    FuzzObjectReads::Read(*object, bytes, data[0] & 3, false);
    if ((data[0] & 4) != 0)
    {
        // The checked read of data stored as version 2 ("m_MaximumSize").
        FuzzObjectReads::SafeRead(*object, bytes, false, 2);
    }
    if (auto* texture = dynamic_object_cast<ProceduralTexture>(object))
    {
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        ColorRGBA32 pixels[64];
        const int64_t bakedPixels = int64_t(texture->GetBakedParameters().width) * texture->GetBakedParameters().height;
        if (bakedPixels >= 0 && bakedPixels <= 64)
            (void)texture->GetPixels32(0, 0, 0, 0, pixels);
    }
    else if (auto* material = dynamic_object_cast<ProceduralMaterial>(object))
    {
        for (const SubstanceInput& input : material->GetInputs())
        {
            (void)material->GetSubstanceEnum(input.name);
            (void)material->GetSubstanceVector(input.name);
            (void)material->IsProceduralInputVisible(input.name);
        }
        (void)material->GetPreset();
    }
    device->textureUploads.clear();
    device->samplerChanges.clear();
    device->ClearCalls();
    FuzzObjectReads::WriteBack(*object);
    DestroySingleObject(object);
    return 0;
}
