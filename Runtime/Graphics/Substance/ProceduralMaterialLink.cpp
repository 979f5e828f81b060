// Linking: every material whose load was asked for since the last integration is linked, on
// the substance worker, into one block of linked data and one kit handle.
#include "Platform/ProceduralTextures/SubstancePackage.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceData.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsSizeOrSeed(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

void MarkBroken(std::vector<ProceduralMaterialData*>& list)
{
    for (ProceduralMaterialData* data : list)
        data->EnableFlag(ProceduralMaterial::kFlagBroken);
}

// Owns the linker for one pack; its end resets every listed package's pushed state.
struct LinkerScope
{
    std::vector<ProceduralMaterialData*>& list;
    SubstanceLinkerContext_* context = nullptr;
    SubstanceLinkerHandle_* handle = nullptr;
    ~LinkerScope() { Close(); }
    void Close()
    {
        for (ProceduralMaterialData* data : list)
            if (data->archiveData != nullptr)
            {
                data->archiveData->pushed = false;
                data->archiveData->pushedNames.clear();
            }
        if (handle)
            substanceLinkerHandleRelease(handle);
        if (context)
            substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
};

// Learns the package UIDs of inputs stored without them, by linking the package alone.
bool FillInputIdentifiers(ProceduralMaterialData& data)
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    SubstanceLinkerContext_* context = nullptr;
    SubstanceLinkerHandle_* linker = nullptr;
    const uint8_t* linked = nullptr;
    size_t size = 0;
    const std::vector<uint8_t>& package = data.archiveData->packageData;
    bool ok = substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27) == 0 &&
              substanceLinkerHandleInit(&linker, context) == 0 &&
              substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) == 0 &&
              substanceLinkerHandleLink(linker, &linked, &size) == 0;
    if (ok && system != nullptr && system->GetContext() != nullptr)
    {
        SubstanceHandle_* handle = nullptr;
        if (substanceHandleInit(&handle, system->GetContext(), linked, size, nullptr) == 0)
        {
            for (SubstanceInput& input : data.inputs)
            {
                SubstanceInputDesc_ desc;
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                    input.internalIdentifier = desc.inputId;
            }
            substanceHandleRelease(handle);
        }
    }
    if (linker)
        substanceLinkerHandleRelease(linker);
    if (context)
        substanceLinkerContextRelease(context);
    return ok;
}
} // namespace

bool ProceduralMaterial::AddSubstanceGraphData(SubstanceData* data, const uint8_t* bytes, size_t size,
                                               std::vector<ProceduralMaterialData*>& list)
{
    auto* copy = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemSubstance, std::max<size_t>(size, 1), 32));
    if (copy == nullptr)
    {
        ErrorString("Could not allocate memory for Substance linked data");
        MarkBroken(list);
        data->Release();
        return false;
    }
    std::memcpy(copy, bytes, size);
    data->linkedData = copy;
    return true;
}

int ProceduralMaterial::ProceduralShuffleOutputs(SubstanceLinkerHandle_* linker,
                                                 std::vector<ProceduralTextureData>& outputs, SubstanceInputs& inputs)
{
    for (ProceduralTextureData& output : outputs)
    {
        output.linkerSourceUID = output.linkedUID;
        SubstanceLinkerShuffle_ shuffle;
        const uint32_t self = output.linkedUID;
        for (auto& channel : shuffle.channels)
            channel.outputUID = self;
        if (output.usageMode == 3)
        {
            shuffle.useLevels = 1;
            for (int c = 0; c < 3; ++c)
                shuffle.channels[c] = {self, 1, 1.0f, 0.0f};
            shuffle.channels[3] = {self, 0, 0.0f, 1.0f};
        }
        else if (output.usageMode == 4)
        {
            shuffle.useLevels = 1;
            shuffle.channels[0] = {self, 0, 0.0f, 1.0f};
            shuffle.channels[1] = {self, 1, 1.0f, 0.0f};
            shuffle.channels[2] = {self, 2, 0.0f, 1.0f};
            shuffle.channels[3] = {self, 3, 0.0f, 1.0f};
        }
        else
        {
            for (int c = 0; c < 3; ++c)
                shuffle.channels[c] = {self, c, 0.0f, 1.0f};
            const bool fromOther = output.alphaSource != 0 && output.linkedAlphaSourceUID != 0;
            shuffle.channels[3] = {fromOther ? output.linkedAlphaSourceUID : self,
                                   output.alphaSourceIsGrayscale ? 0 : 3, 0.0f, 1.0f};
            if (output.alphaSourceIsInverted)
            {
                shuffle.useLevels = 1;
                shuffle.channels[3].levelMin = 1.0f;
                shuffle.channels[3].levelMax = 0.0f;
            }
        }
        // ARGB textures take their channels in A, R, G, B order.
        if (output.textureFormat == kTexFormatARGB32)
        {
            const SubstanceShuffleChannel_ a = shuffle.channels[3];
            shuffle.channels[3] = shuffle.channels[2];
            shuffle.channels[2] = shuffle.channels[1];
            shuffle.channels[1] = shuffle.channels[0];
            shuffle.channels[0] = a;
        }
        int format = 0;
        switch (static_cast<int>(output.textureFormat))
        {
        case 10:
            format = 1;
            break;
        case 12:
            format = 17;
            break;
        case 32:
        case 33:
            format = 7;
            break;
        case 34:
            format = 11;
            break;
        default:
            break;
        }
        unsigned int uid = 0;
        if (const unsigned code =
                substanceLinkerHandleCreateOutput(linker, &uid, format, output.mipmapCount, 2, &shuffle))
            return static_cast<int>(code);
        output.linkedUID = uid;
        if (output.alphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(output.packageAlphaSourceUID) != 0)
                    input.alteredTexturesUID.insert(output.packageUID);
    }
    return 0;
}

void ProceduralMaterial::ProceduralHandleUIDConflict(SubstanceLinkerHandle_*, int type, unsigned int previous,
                                                     unsigned int next)
{
    ProceduralMaterialData* data = m_PackedSubstance;
    if (data == nullptr)
        return;
    if (type == 0)
    {
        for (ProceduralTextureData& output : data->outputs)
        {
            if (output.packageUID == previous)
                output.linkedUID = next;
            if (output.packageAlphaSourceUID == previous)
                output.linkedAlphaSourceUID = next;
        }
    }
    else if (type == 1)
    {
        for (SubstanceInput& input : data->inputs)
            if (input.internalIdentifier == previous)
            {
                input.linkedIdentifier = next;
                break;
            }
    }
}

void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterialData*>& list)
{
    if (list.empty())
        return;
    LinkerScope scope{list};
    if (substanceLinkerContextInit(&scope.context, kSubstanceLinkerVersion, 27) != 0 ||
        substanceLinkerContextSetCallback(scope.context, 4, reinterpret_cast<void*>(&ProceduralHandleUIDConflict)) !=
            0 ||
        substanceLinkerHandleInit(&scope.handle, scope.context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(list);
        return;
    }

    std::vector<ProceduralMaterialData*> packed;
    for (ProceduralMaterialData* data : list)
    {
        if (data->IsFlagSet(kFlagBroken) || data->loadingBehavior == 3)
            continue;
        if (data->archiveData == nullptr || data->archiveData->packageData.empty())
        {
            ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", data->materialID);
            data->EnableFlag(kFlagBroken);
            continue;
        }
        m_PackedSubstance = data;
        for (ProceduralTextureData& output : data->outputs)
            output.linkedUID = output.packageUID;
        if (!data->inputs.empty() && data->inputs[0].internalIdentifier == 0 && !FillInputIdentifiers(*data))
        {
            ErrorStringObject("Failed to initialize substance linker", data->materialID);
            data->EnableFlag(kFlagBroken);
            continue;
        }
        for (SubstanceInput& input : data->inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTextureData& output : data->outputs)
            output.linkedAlphaSourceUID = output.packageAlphaSourceUID;
        SubstanceArchiveData& archive = *data->archiveData;
        if (!archive.pushed || archive.pushedNames.count(data->prototypeName) != 0)
        {
            if (substanceLinkerHandlePushAssemblyMemory(scope.handle, archive.packageData.data(),
                                                        archive.packageData.size()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                  data->materialID);
                data->EnableFlag(kFlagBroken);
                continue;
            }
        }
        archive.pushed = true;
        archive.pushedNames.insert(data->prototypeName);
        if (const int code = ProceduralShuffleOutputs(scope.handle, data->outputs, data->inputs))
        {
            ErrorStringObject(Format("Failed to pack substance (ShuffleOutputs, %d)", code).c_str(), data->materialID);
            data->EnableFlag(kFlagBroken);
            continue;
        }
        if (data->IsFlagSet(kFlagConstSizeAndSeed))
            for (SubstanceInput& input : data->inputs)
            {
                if (!IsSizeOrSeed(input))
                    continue;
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = SubstanceKit::ToInt32(input.value.scalar[c]);
                if (substanceLinkerConstifyInput(scope.handle, input.linkedIdentifier, values) != 0)
                    break;
            }
        packed.push_back(data);
    }
    m_PackedSubstance = nullptr;

    if (!packed.empty())
    {
        if (substanceLinkerHandleSelectOutputs(scope.handle, 2, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkBroken(packed);
            return;
        }
        for (size_t i = packed.size(); i-- > 0;)
        {
            ProceduralMaterialData* data = packed[i];
            for (const ProceduralTextureData& output : data->outputs)
                if (const unsigned code = substanceLinkerHandleSelectOutputs(scope.handle, 1, output.linkerSourceUID))
                {
                    ErrorStringObject(
                        Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", code).c_str(),
                        data->materialID);
                    data->EnableFlag(kFlagBroken);
                    packed.erase(packed.begin() + static_cast<ptrdiff_t>(i));
                    break;
                }
        }
    }
    if (packed.empty())
        return;

    SubstanceData* substance = SubstanceData::Create();
    substance->AddRef();
    ProceduralMaterialData* first = packed.front();
    const bool lone = packed.size() == 1 && first->IsFlagSet(kFlagSharedLinkedData);
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    bool stored = lone && first->archiveData->IsCloneDataAvailable(first->prototypeName);
    if (!stored && substanceLinkerHandleLink(scope.handle, &linked, &linkedSize) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first->materialID);
        MarkBroken(packed);
        substance->Release();
        return;
    }
    if (lone && !stored)
    {
        stored = first->archiveData->SaveLinkedBinaryData(first->prototypeName, linked, linkedSize);
        if (!stored)
            WarningString(Format("Failed to save SBSBIN data for material %s", first->prototypeName.c_str()).c_str());
    }
    if (stored)
    {
        size_t size = 0;
        substance->linkedData =
            const_cast<uint8_t*>(first->archiveData->GetLinkedBinaryData(first->prototypeName, &size));
        linkedSize = size;
        substance->sharedLinkedData = true;
    }
    else if (!AddSubstanceGraphData(substance, linked, linkedSize, packed))
        return;
    scope.Close();

    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr || system->GetContext() == nullptr ||
        substanceHandleInit(&substance->handle, system->GetContext(), substance->linkedData, linkedSize, nullptr) != 0)
    {
        substance->handle = nullptr;
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->materialID);
        MarkBroken(packed);
        substance->Release();
        return;
    }
    for (ProceduralMaterialData* data : packed)
    {
        bool missing = false;
        for (SubstanceInput& input : data->inputs)
        {
            const bool constant = data->IsFlagSet(kFlagConstSizeAndSeed) && IsSizeOrSeed(input);
            uint32_t index = 0;
            SubstanceInputDesc_ desc;
            bool found = false;
            while (substanceHandleGetInputDesc(substance->handle, index, &desc) == 0)
            {
                if (desc.inputId == input.linkedIdentifier)
                {
                    found = true;
                    break;
                }
                ++index;
            }
            input.internalIndex = found ? index : static_cast<uint32_t>(-1);
            if (!found && !constant)
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", data->materialID);
            data->EnableFlag(kFlagBroken);
            data->SetSubstanceData(nullptr);
            continue;
        }
        data->SetSubstanceData(substance);
        substance->OnMaterialBeginLoading();
        data->EnableFlag(kFlagLoading);
    }
    substance->Release();
}
