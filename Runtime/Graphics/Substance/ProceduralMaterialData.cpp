/*
 * Holds the record the worker computes from and turns it into calls on the kit. CopyFromMaterial
 * takes a snapshot of a material, ProcessTextures pushes inputs and outputs, first as values and
 * then as hints, and starts the computation, and SyncMaterial passes the output records on to the
 * textures. ApplyTextureInput supplies the pixels of an image input. Linked data and archive data
 * are reference counted, while pixels belong to one TextureInput.
 */
#include "Runtime/Graphics/Substance/ProceduralMaterialData.h"

#include "Platform/ProceduralTextures/SubstancePackage.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceData.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsConstSizeOrSeed(const ProceduralMaterialData& data, const SubstanceInput& input)
{
    return data.IsFlagSet(ProceduralMaterial::kFlagConstSizeAndSeed) &&
           (input.name == "$outputsize" || input.name == "$randomseed");
}

void PostError(const char* prefix, const ProceduralMaterialData& data, uint32_t code)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->SubstanceThreadErrorMessage(prefix, data.materialID, code);
}
} // namespace

// ---- TextureInput ----

TextureInput::TextureInput(const TextureInput& other) : textureID(other.textureID)
{
    // Pixels belong to one record; a copy asks for them again.
}

// Takes over the texture ID alone. The record's own pixels are freed first, and inputParameters is
// reset because its buffer pointer led to them. Self-assignment is left out, or the record would
// lose its pixels.
TextureInput& TextureInput::operator=(const TextureInput& other)
{
    if (this != &other)
    {
        Clean();
        textureID = other.textureID;
        inputParameters = SubstanceTextureInput_();
    }
    return *this;
}

void TextureInput::Clean()
{
    if (buffer != nullptr)
        ORVANE_FREE(kMemSubstance, buffer);
    buffer = nullptr;
    image.reset();
}

Image& TextureInput::GetImage()
{
    if (!image)
        image = std::make_shared<Image>();
    return *image;
}

// Drops the image but keeps a separate 16-bit buffer. Without such a buffer the kit's pointer led
// into the image, so it is nulled as well.
void TextureInput::ClearImage()
{
    image.reset();
    if (buffer == nullptr)
        inputParameters.mTexture.buffer = nullptr;
}

// Converts the extracted image to the layout the kit asked for. The 16-bit cases write into
// buffer, which ApplyTextureInput allocated for this size; the 8-bit gray case replaces the image,
// and 8-bit colour needs no change.
void TextureInput::CheckFor16bOrGrayscaleConversion(bool grayscale, bool sixteenBit, int bytesPerPixel)
{
    if (!image || !image->IsValid())
        return;
    const int w = image->GetWidth(), h = image->GetHeight();
    const int sourceBytes = image->GetBytesPerPixel();
    if (grayscale && sixteenBit)
    {
        auto* out = reinterpret_cast<uint16_t*>(buffer);
        for (int y = 0; y < h && out; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = image->GetPixel(x, y);
                // Multiplying before dividing keeps the fraction of the average: 10, 10, 11 gives
                // 31 * 256 / 3 = 2645. The largest result, 765 * 256 / 3 = 65280, still fits 16
                // bits.
                out[y * w + x] = static_cast<uint16_t>((p[0] + p[1] + p[2]) * 256 / 3);
            }
    }
    else if (grayscale)
    {
        auto gray = std::make_shared<Image>(w, h, kTexFormatAlpha8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = image->GetPixel(x, y);
                *gray->GetPixel(x, y) = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
            }
        // The kit's pointer has to move to the new image, as the old pixels go away with their
        // last reference.
        image = gray;
        inputParameters.mTexture.buffer = image->GetImageData();
    }
    else if (sixteenBit)
    {
        auto* out = reinterpret_cast<uint16_t*>(buffer);
        const int perPixel = std::min((bytesPerPixel + 1) / 2, sourceBytes);
        for (int y = 0; y < h && out; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = image->GetPixel(x, y);
                // The factor 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255
                // becomes 65535.
                for (int c = 0; c < perPixel; ++c)
                    out[(static_cast<size_t>(y) * w + x) * perPixel + c] = static_cast<uint16_t>(p[c] * 257);
            }
    }
}

// ---- Copies ----

ProceduralMaterialData::~ProceduralMaterialData()
{
    Clean();
}

// The new reference is taken before the old one is released, so setting the same pointer again
// cannot free the data in between. SetArchiveData keeps the same order.
void ProceduralMaterialData::SetSubstanceData(SubstanceData* data)
{
    if (data)
        data->AddRef();
    if (substanceData)
        substanceData->Release();
    substanceData = data;
}

void ProceduralMaterialData::SetArchiveData(SubstanceArchiveData* data)
{
    if (data)
        data->AddRef();
    if (archiveData)
        archiveData->Release(kMemSubstance);
    archiveData = data;
}

// Copies everything but the pixels, since a copied TextureInput carries just the ID. The shared
// pointers go through their setters to keep the counts right; on a self-copy the containers are
// skipped and the counts end unchanged.
void ProceduralMaterialData::CopyFromData(const ProceduralMaterialData& other)
{
    SetSubstanceData(other.substanceData);
    materialID = other.materialID;
    flags = other.flags;
    if (&other != this)
    {
        inputs = other.inputs;
        textureInputs = other.textureInputs;
        outputs = other.outputs;
        prototypeName = other.prototypeName;
        loadingBehavior = other.loadingBehavior;
        hash = other.hash;
    }
    SetArchiveData(other.archiveData);
}

// For outputs that belong to the material, generated becomes true if the texture object exists
// right now; ApplyOutputs requests those that are not generated. Other outputs keep the copied
// value.
void ProceduralMaterialData::CopyFromMaterial(ProceduralMaterial* material)
{
    CopyFromData(material->GetData());
    const std::vector<PPtr<ProceduralTexture>>& textures = material->GetTextures();
    for (ProceduralTextureData& output : outputs)
        if (std::find(textures.begin(), textures.end(), output.texture) != textures.end())
            output.generated = Object::IDToPointer(output.texture.GetInstanceID()) != nullptr;
}

void ProceduralMaterialData::Clean()
{
    SetSubstanceData(nullptr);
    SetArchiveData(nullptr);
}

SubstanceHandle_* ProceduralMaterialData::GetHandle() const
{
    return substanceData ? substanceData->handle : nullptr;
}

// Each texture is looked up by ID, because it may have been destroyed since the record was copied;
// such outputs are skipped. generated is read back after OnSyncMaterial, which receives the record
// first.
void ProceduralMaterialData::SyncMaterial(ProceduralMaterial*)
{
    for (ProceduralTextureData& output : outputs)
    {
        auto* texture = dynamic_object_cast<ProceduralTexture>(Object::IDToPointer(output.texture.GetInstanceID()));
        if (texture == nullptr)
            continue;
        texture->OnSyncMaterial(output);
        output.generated = texture->GetRecord().generated;
    }
}

void ProceduralMaterialData::ReleaseTextureInputs()
{
    for (TextureInput& input : textureInputs)
        input.ClearImage();
}

// ---- Worker ----

bool ProceduralMaterialData::ProcessTextures(SubstanceResults& results)
{
    // A broken material counts as done, so the result is true without touching the kit. False
    // means there was no handle or nothing had to be computed.
    if (IsFlagSet(ProceduralMaterial::kFlagBroken))
        return true;
    SubstanceHandle_* handle = GetHandle();
    if (handle == nullptr)
        return false;
    SubstanceUIDSet cached;
    // When PreProcess returns true, nothing goes to the kit. The resend marks are removed here
    // because the passes that normally clear them do not run.
    if (PreProcess(cached))
    {
        for (SubstanceInput& input : inputs)
            input.EnableFlag(kInputResend, false);
        EnableFlag(ProceduralMaterial::kFlagResendAll, false);
        return true;
    }
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system)
        system->UpdateMemoryBudget(substanceData);
    bool changed = false;
    SubstanceUIDSet altered;
    const bool forceAll = IsFlagSet(ProceduralMaterial::kFlagResendAll);
    EnableFlag(ProceduralMaterial::kFlagResendAll, false);
    // The kit's handle starts from the package defaults: everything goes to it again.
    if (forceAll)
        for (SubstanceInput& input : inputs)
            input.EnableFlag(kInputResend);
    // The value passes must come before the hint passes: in hint mode ApplyInputs clears the marks
    // that its value pass reads, and both ApplyOutputs calls rely on the altered set that the
    // value pass collects.
    ApplyInputs(changed, false, altered);
    const bool readable = IsFlagSet(ProceduralMaterial::kFlagReadable);
    if (forceAll || readable)
        for (const ProceduralTextureData& output : outputs)
            altered.insert(output.packageUID);
    ApplyOutputs(changed, false, altered, cached);
    ApplyInputs(changed, true, altered);
    ApplyOutputs(changed, true, altered, cached);
    // ApplyOutputs resets changed when no output is left to compute, but a forced or readable
    // material must still run.
    if (forceAll || readable)
        changed = true;
    if (!readable && !changed)
    {
        substanceHandleFlush(handle);
        return false;
    }
    if (const unsigned code = substanceHandleStart(handle, 0))
        PostError("Failed to start substance computation", *this, code);
    substanceHandleFlush(handle);
    PostProcess(results, cached);
    return true;
}

// Called once for values and once for hints. The value pass sends marked inputs and collects the
// outputs they affect in altered, leaving the marks in place; the hint pass pushes inputs without
// a value and clears the marks.
void ProceduralMaterialData::ApplyInputs(bool& changed, bool hints, SubstanceUIDSet& altered)
{
    SubstanceHandle_* handle = GetHandle();
    size_t imageIndex = 0;
    for (SubstanceInput& input : inputs)
    {
        const bool isImage = input.internalType == 5;
        // Counted before any continue, so a skipped image input still uses up its slot and later
        // ones keep matching textureInputs.
        const size_t thisImage = isImage ? imageIndex++ : 0;
        const bool constant = IsConstSizeOrSeed(*this, input);
        const bool resend = input.IsFlagSet(kInputResend);
        // A constant size or seed is skipped unless a resend is due. Even then its value is held
        // back, but the outputs it affects are marked as altered.
        if (resend)
            changed = true;
        else if (constant)
            continue;
        if (hints)
        {
            if (input.IsFlagSet(kInputModified) || input.IsFlagSet(kInputCached))
            {
                if (!input.IsFlagSet(kInputSkipHint))
                    if (const unsigned code = substanceHandlePushSetInput(
                            handle, kSubstanceInputHint, input.internalIndex, input.internalType, nullptr, 0))
                        PostError("Failed to apply substance input as hint", *this, code);
                changed = true;
                input.EnableFlag(kInputModified, false);
            }
            if (resend)
            {
                changed = true;
                input.EnableFlag(kInputResend, false);
            }
            continue;
        }
        if (!resend && !input.IsFlagSet(kInputModified) && !isImage)
            continue;
        if (!constant)
        {
            unsigned code = 0;
            if (input.internalType >= 0 && input.internalType <= 3)
                code = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType,
                                                   input.value.scalar, 0);
            else if (IsSubstanceIntegerType(input.internalType))
            {
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = SubstanceKit::ToInt32(input.value.scalar[c]);
                code = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, values, 0);
            }
            else if (isImage)
            {
                if (thisImage < textureInputs.size())
                    code = substanceHandlePushSetInput(handle, 0, input.internalIndex, 5,
                                                       &textureInputs[thisImage].inputParameters, 0);
                else
                    PostError("Failed to apply substance input image", *this, 0);
            }
            else
                PostError("Unsupported substance input type", *this, 0);
            if (code != 0)
                PostError("Failed to apply substance input", *this, 0);
        }
        altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Requests the affected outputs. altered and cached hold package UIDs, whereas the kit and the
// system's map use linked UIDs. If nothing is left to request, altered is emptied and changed
// reset, so the hint pass requests nothing either.
void ProceduralMaterialData::ApplyOutputs(bool& changed, bool hints, SubstanceUIDSet& altered,
                                          const SubstanceUIDSet& cached)
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Outputs that have a texture but are not yet generated are added even if no input changed.
    if (!hints)
        for (const ProceduralTextureData& output : outputs)
            if (!output.texture.IsNull() && !output.generated)
            {
                altered.insert(output.packageUID);
                changed = true;
            }
    if (system)
        system->GetOutputsByUID().clear();
    std::vector<unsigned int> uids;
    for (const ProceduralTextureData& output : outputs)
    {
        if (output.texture.IsNull() || altered.count(output.packageUID) == 0 || cached.count(output.packageUID) != 0)
            continue;
        if (system)
            system->GetOutputsByUID()[output.linkedUID] = output;
        uids.push_back(output.linkedUID);
    }
    if (!uids.empty())
    {
        if (const unsigned code =
                substanceHandlePushOutputs(GetHandle(), hints ? kSubstanceOutputHint : kSubstanceOutputCompute,
                                           uids.data(), static_cast<unsigned>(uids.size()), 0))
            PostError("Failed to apply substance texture outputs", *this, code);
    }
    else
    {
        altered.clear();
        changed = false;
    }
}

// Prepares the pixels of one image input and returns its parameters. inputIndex is compared with
// internalIndex to find the slot in textureInputs. The returned pointer leads into that slot, so
// it is valid as long as the slot is; null means the request was refused and reported.
SubstanceTextureInput_* ProceduralMaterialData::ApplyTextureInput(int inputIndex,
                                                                  const SubstanceTextureInput_& requested)
{
    size_t k = 0;
    const SubstanceInput* found = nullptr;
    for (const SubstanceInput& input : inputs)
    {
        if (input.internalType == 5 && static_cast<int>(input.internalIndex) == inputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == 5)
            ++k;
    }
    if (found == nullptr || k >= textureInputs.size())
    {
        PostError("Failed to push Substance texture input : unexpected error", *this, 0);
        return nullptr;
    }
    TextureInput& record = textureInputs[k];
    const int p = requested.pixelFormat;
    TextureFormat imageFormat;
    int bytesPerPixel;
    // Bit 16 marks 16-bit channels, and bits 8 and 4 together mark gray: 28 = 16 + 8 + 4 is 16-bit
    // gray, 24 is 16-bit colour. Gray is extracted as RGB24 and averaged later, so its
    // bytesPerPixel of 1 describes the result, not the image.
    switch (p)
    {
    case 0:
    case 16:
        imageFormat = kTexFormatRGBA32;
        bytesPerPixel = 4;
        break;
    case 8:
    case 24:
        imageFormat = kTexFormatRGB24;
        bytesPerPixel = 3;
        break;
    case 12:
    case 28:
        imageFormat = kTexFormatRGB24;
        bytesPerPixel = 1;
        break;
    default:
        ErrorString(Format("Failed to push Substance texture input : unsupported format %d for input %s", p,
                           found->name.c_str())
                        .c_str());
        return nullptr;
    }
    const bool sixteenBit = (p & 16) != 0;
    const bool grayscale = (p & 12) == 12;
    if (sixteenBit)
        bytesPerPixel *= 2;
    // The kit's sizes are 16-bit; requests beyond what an image may hold are refused.
    const uint32_t width = std::min<uint32_t>(requested.level0Width, 16384);
    const uint32_t height = std::min<uint32_t>(requested.level0Height, 16384);
    if (width == 0 || height == 0)
    {
        PostError("Failed to push Substance texture input : unexpected error", *this, 0);
        return nullptr;
    }
    // Memory is reused when size and format match the last request. After an 8-bit gray conversion
    // the image is Alpha8 instead of RGB24, so such a record is set up again.
    const bool same = record.inputParameters.level0Width == width && record.inputParameters.level0Height == height &&
                      record.inputParameters.pixelFormat == p && record.image &&
                      record.image->GetFormat() == imageFormat && record.image->IsValid();
    if (!same)
    {
        record.inputParameters = requested;
        record.inputParameters.level0Width = width;
        record.inputParameters.level0Height = height;
        record.inputParameters.mTexture.level0Width = static_cast<uint16_t>(width);
        record.inputParameters.mTexture.level0Height = static_cast<uint16_t>(height);
        record.inputParameters.mTexture.pixelFormat = static_cast<uint8_t>(p);
        record.inputParameters.mTexture.mipmapCount = requested.mipmapCountRequested;
        record.inputParameters.mTexture.channelsOrder = 0;
        record.GetImage().SetImage(static_cast<int>(width), static_cast<int>(height), imageFormat, true);
        if (record.buffer)
            ORVANE_FREE(kMemSubstance, record.buffer);
        record.buffer = nullptr;
        if (sixteenBit)
        {
            // The product is computed as size_t: 16384 x 16384 pixels of 8 bytes are 2^31 bytes,
            // more than a 32-bit int holds.
            record.buffer = static_cast<uint8_t*>(
                ORVANE_MALLOC_ALIGNED(kMemSubstance, static_cast<size_t>(width) * height * bytesPerPixel, 16));
            if (record.buffer == nullptr)
            {
                PostError("Could not allocate memory for textureInput.buffer (ApplyTextureInput)", *this, 0);
                return nullptr;
            }
            std::memset(record.buffer, 0, static_cast<size_t>(width) * height * bytesPerPixel);
            record.inputParameters.mTexture.buffer = record.buffer;
        }
        else
            record.inputParameters.mTexture.buffer = record.image->GetImageData();
    }
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (record.textureID != 0 && system != nullptr)
    {
        if (system->ExtractTexture(materialID, record.textureID, record.image.get()))
            record.CheckFor16bOrGrayscaleConversion(grayscale, sixteenBit, bytesPerPixel);
        else
            record.image->ClearImage(ColorRGBA32(0, 0, 0, 0), ImageReference::CLEAR_ALL);
    }
    else
        record.image->ClearImage(ColorRGBA32(0, 0, 0, 0), ImageReference::CLEAR_ALL);
    // The pointer is taken again in case extraction moved the image's pixels. 16-bit data lives in
    // buffer instead, and the gray conversion has set its own pointer.
    if (!sixteenBit && !grayscale)
        record.inputParameters.mTexture.buffer = record.image->GetImageData();
    if (system)
        system->AddMaterialWithImageInput(GetHandle(), materialID);
    return &record.inputParameters;
}
