// Procedural materials, their textures and package assets arrive in downloaded bundles: any
// bytes are read as one of the three (streamed, byte-swapped, or checked against the class's
// own tree, optionally as version 2), then used as the engine would without a kit computation:
// a texture is awakened (baked pixels go to a recording device), a material's inputs answer
// their getters, visibility expressions and preset, and each object is written back.
// Input: one selector byte (bits 0-1 the read, bit 2 version 2, bits 3-4 the class), then data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterModule_Substance);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int kind = (data[0] >> 3) & 3;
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
        if (texture->GetBakedParameters().width * texture->GetBakedParameters().height <= 64)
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
