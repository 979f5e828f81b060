/*
 * Runs a procedural material from load to teardown on the object side. Loading links the embedded
 * m_Data record to the package, the image inputs and the output textures, then queues the material
 * with the substance system. Setters find an input by name and queue a value,
 * Callback_SetSubstanceInput corrects and stores one, and RebuildTextures queues a generation. A
 * clone shares its source's textures until its first rebuild. Clean drops the linked data and
 * marks each input for resending, because what was sent went to the handle just dropped.
 */
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"

#include "Platform/ProceduralTextures/SubstancePackage.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceData.h"
#include "Runtime/Graphics/Substance/SubstanceInputTransfer.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(ProceduralMaterial, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

ProceduralMaterialData* ProceduralMaterial::m_PackedSubstance = nullptr;

namespace
{
// State of a running session that a saved material must not bring back; after reading, Transfer
// clears these bits and sets kFlagResendAll itself.
constexpr uint32_t kReadClearedFlags =
    ProceduralMaterial::kFlagLegacy | ProceduralMaterial::kFlagCacheDirty | ProceduralMaterial::kFlagResendAll;
// Sizes beyond 2^11 are clamped: the kit computes nothing larger.
constexpr int kMaxSizeLog2 = 11;

// Behaviours 0 and 5 keep a material from being queued when it awakes or when its size or seed is
// set; explicit rebuilds still go through.
bool IsNoLoadBehavior(int behavior)
{
    return behavior == 0 || behavior == 5;
}

// Marks both levels: ApplyInputs looks at each input's flag, while ProcessTextures reads the
// material's flag to treat each output as altered too.
void MarkAllResend(ProceduralMaterialData& data)
{
    for (SubstanceInput& input : data.inputs)
        input.EnableFlag(kInputResend);
    data.EnableFlag(ProceduralMaterial::kFlagResendAll);
}
} // namespace

ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label, ObjectCreationMode mode) : Material(label, mode)
{
    // No value has been sent yet, so the first generation must send each input.
    m_Data.flags = kFlagResendAll;
}

ProceduralMaterial::~ProceduralMaterial() = default;

void ProceduralMaterial::PostInitializeClass()
{
    SubstanceSystem::Initialize();
}

void ProceduralMaterial::CleanupClass()
{
    SubstanceSystem::Shutdown();
}

// ---- Serialised form ----

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Versions 1 and 2 stored one size for both sides: a saved 10 gives m_Width = m_Height = 10,
    // that is 1024 x 1024.
    if (TransferFunction::IsReading() && (transfer.IsOldVersion(1) || transfer.IsOldVersion(2)))
    {
        int maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = m_Height = maximumSize;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    // The bool above takes one byte, so the stream is aligned again before the larger fields; the
    // call must stay right here.
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Data.flags, "m_Flags");
    transfer.Transfer(m_Data.loadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.inputs, "m_Inputs");
    transfer.Transfer(m_Data.prototypeName, "m_PrototypeName");
    if (m_Data.prototypeName.empty())
        m_Data.prototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Data.hash, "m_Hash");
    if (TransferFunction::IsReading())
    {
        // Saved flags of kFlagAnimated | kFlagCacheDirty end as kFlagAnimated | kFlagResendAll:
        // lasting traits survive, and a freshly read material sends each input.
        m_Data.flags = (m_Data.flags & ~kReadClearedFlags) | kFlagResendAll;
        if (m_Width < 0 || m_Width > kMaxSizeLog2 || m_Height < 0 || m_Height > kMaxSizeLog2)
        {
            WarningString(Format("ProceduralMaterial '%s': output size 2^%d x 2^%d clamped to 2^0-2^%d", GetName(),
                                 m_Width, m_Height, kMaxSizeLog2)
                              .c_str());
            // Sizes are exponents, so a stored 13 (8192 pixels) ends as 11 (2048) and a negative
            // one as 0, one pixel per side.
            m_Width = std::clamp(m_Width, 0, kMaxSizeLog2);
            m_Height = std::clamp(m_Height, 0, kMaxSizeLog2);
        }
    }
    else if (!TransferFunction::IsRemapPPtrTransfer())
        m_Data.flags &= ~kFlagCacheDirty;
}

// ---- Awakening ----

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Data.materialID = GetInstanceID();
    AwakeDependencies(false);
    FixAlphaSourcesUIDs();
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // A broken material lacks a texture or its package, so there is nothing to queue.
    // FixAlphaSourcesUIDs had to wait for AwakeDependencies, which fills the outputs it reads.
    if (system != nullptr && !IsNoLoadBehavior(m_Data.loadingBehavior) && !IsFlagSet(kFlagBroken))
    {
        // Behaviour 3 in a running world is still queued but not counted as a pending rebuild;
        // RebuildTextures ignores such materials as well.
        if (!(IsWorldPlaying() && m_Data.loadingBehavior == 3))
            m_PendingRebuilds = 1;
        system->QueueSubstance(this, false);
    }
    if (system != nullptr)
        system->NotifySubstanceCreation(this);
}

// Links the data record to the objects it refers to: archive data, image inputs and output
// textures. It returns at the first missing piece with kFlagBroken set, leaving the rest unlinked.
// The exception is behaviour 3, which goes on without a package.
void ProceduralMaterial::AwakeDependencies(bool)
{
    if (m_Textures.empty())
    {
        EnableFlag(kFlagBroken);
        return;
    }
    SubstanceArchive* package = m_SubstancePackage;
    SubstanceArchiveData* archiveData = nullptr;
    if (package != nullptr)
        archiveData = package->GetArchiveData();
    else
    {
        m_SubstancePackage = static_cast<SubstanceArchive*>(nullptr);
        if (m_Data.loadingBehavior != 3)
        {
            EnableFlag(kFlagBroken);
            return;
        }
    }
    m_Data.SetArchiveData(archiveData);
    // The n-th image input uses textureInputs[n]: with inputs float, image, float, image, the
    // images take slots 0 and 1. ApplyInputs and ApplyTextureInput count the same way.
    size_t image = 0;
    for (SubstanceInput& input : m_Data.inputs)
    {
        if (input.internalType != 5)
            continue;
        Texture2D* texture = input.value.texture;
        if (texture == nullptr)
            input.value.texture = static_cast<Texture2D*>(nullptr);
        if (image >= m_Data.textureInputs.size())
            m_Data.textureInputs.emplace_back();
        m_Data.textureInputs[image].textureID = texture ? texture->GetInstanceID() : 0;
        ++image;
    }
    m_Data.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i];
        if (texture == nullptr)
        {
            m_Textures[i] = static_cast<ProceduralTexture*>(nullptr);
            m_Data.outputs[i].CopyFromTexture(nullptr);
            EnableFlag(kFlagBroken);
            return;
        }
        m_Data.outputs[i].CopyFromTexture(texture);
        m_Data.outputs[i].texture = texture;
        texture->SetOwner(this);
    }
}

// Turns an alpha source given as an output type into that output's UID. For alphaSource 4, the
// first output of type 4, say with packageUID 77, gives packageAlphaSourceUID 77. A UID already
// set stays, and without a match it remains 0.
void ProceduralMaterial::FixAlphaSourcesUIDs()
{
    for (ProceduralTextureData& output : m_Data.outputs)
    {
        if (output.alphaSource == 0 || output.packageAlphaSourceUID != 0)
            continue;
        for (const ProceduralTextureData& other : m_Data.outputs)
            if (other.type == output.alphaSource)
            {
                output.packageAlphaSourceUID = other.packageUID;
                break;
            }
    }
}

void ProceduralMaterial::MainThreadCleanup()
{
    Super::MainThreadCleanup();
    Clean();
    if (SubstanceSystem* system = GetSubstanceSystemPtr(); system && IsFlagSet(kFlagAnimated))
        system->RemoveFromAnimatedSubstanceList(GetInstanceID());
}

void ProceduralMaterial::Clean()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // ApplyTextureInput registered this material by handle and ID, so the entry must be removed
    // before m_Data.Clean() drops the handle.
    if (system != nullptr && GetSubstanceHandle() != nullptr)
        system->RemoveMaterialWithImageInput(GetSubstanceHandle(), GetInstanceID());
    m_Data.Clean();
    MarkAllResend(m_Data);
}

// ---- Clones and rebuilds ----

ProceduralMaterial* ProceduralMaterial::Clone()
{
    if (!ThrowOrWarnIfMaterialIsFrozen("Clone"))
        return nullptr;
    auto* copy = static_cast<ProceduralMaterial*>(
        Object::Produce(kClassID, 0, static_cast<MemLabelIdentifier>(50), kCreateObjectDefault));
    if (copy == nullptr)
        return nullptr;
    copy->Reset();
    copy->SetShader(GetShaderPPtr());
    copy->SetName(GetName());
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_Data.prototypeName = m_Data.prototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_GenerateMipmaps = m_GenerateMipmaps;
    // Copies references, not textures: both materials point to the same outputs until RebuildClone
    // gives the copy its own.
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_Data.inputs = m_Data.inputs;
    copy->m_Data.SetArchiveData(m_Data.archiveData);
    copy->m_Data.loadingBehavior = m_Data.loadingBehavior;
    copy->m_Data.hash = m_Data.hash;
    copy->m_Data.materialID = copy->GetInstanceID();
    // Keeps the source's other flags but not kFlagConstSizeAndSeed, so the copy's size and seed
    // are sent like other inputs.
    copy->m_Data.flags = (m_Data.flags & ~(kFlagClone | kFlagConstSizeAndSeed | kFlagSharedLinkedData)) | kFlagClone |
                         kFlagSharedLinkedData;
    copy->CopyPropertiesFromMaterial(*this);
    // Comes after the flags are assigned, because it may add kFlagBroken, and after the textures
    // are copied, because it builds the outputs from them.
    copy->AwakeDependencies(false);
    return copy;
}

void ProceduralMaterial::RebuildTextures()
{
    if (IsFlagSet(kFlagClone))
    {
        RebuildClone();
        return;
    }
    if (IsWorldPlaying() && m_Data.loadingBehavior == 3)
        return;
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr || !ThrowOrWarnIfMaterialIsFrozen("RebuildTextures"))
        return;
    // Counted before queueing, so IsProcessing is already true when the system receives the
    // material.
    ++m_PendingRebuilds;
    system->QueueSubstance(this, false);
}

void ProceduralMaterial::RebuildClone()
{
    // Cleared before any return, so the textures are cloned at most once and later rebuilds take
    // the ordinary path.
    EnableFlag(kFlagClone, false);
    if (IsWorldPlaying() && m_Data.loadingBehavior == 3)
        return;
    for (PPtr<ProceduralTexture>& output : m_Textures)
    {
        ProceduralTexture* texture = output;
        output = texture ? texture->Clone(this) : nullptr;
    }
    MarkAllResend(m_Data);
    AwakeDependencies(false);
    if (IsNoLoadBehavior(m_Data.loadingBehavior))
        EnableFlag(kFlagGenerateOnLoad);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    // The call may find the material already loading and queue nothing, so the queue length
    // decides whether a rebuild is counted: 2 then 3 adds one, 2 then 2 adds none.
    const size_t before = system->GetQueueSizeForTests();
    system->IsAlreadyLoadingOrQueueIfNot(this);
    if (system->GetQueueSizeForTests() > before)
        ++m_PendingRebuilds;
}

void ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(this);
}

// Unloads the textures of each existing procedural material, brings them back, or both. Only baked
// and generated textures are unloaded; one in another state stays and also cancels the reload of
// its whole material. Behaviour 3 uploads its textures again, others regenerate them.
void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(kClassID, objects, false);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (objects.empty() || system == nullptr)
        return;
    // Running work must end before textures are invalidated under it.
    system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    for (Object* object : objects)
    {
        auto* material = static_cast<ProceduralMaterial*>(object);
        bool reload = load;
        if (unload)
            for (ProceduralTexture* texture : material->m_Textures)
            {
                if (texture == nullptr)
                    continue;
                const int state = texture->GetUploadState();
                if (state == ProceduralTextureData::kUploadBaked || state == ProceduralTextureData::kUploadGenerated)
                {
                    texture->Invalidate();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    reload = false;
            }
        material->EnableFlag(kFlagReloaded);
        if (!reload)
            continue;
        if (material->m_Data.loadingBehavior == 3)
        {
            for (ProceduralTexture* texture : material->m_Textures)
                if (texture != nullptr)
                    texture->UploadToGfxDevice();
        }
        else
        {
            MarkAllResend(material->m_Data);
            material->RebuildTextures();
        }
    }
    system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}

// Takes over a data record but keeps this material's current input values, which may have changed
// since the record was copied. Values are paired by position: with 5 old and 4 new inputs, the
// first 4 are kept.
void ProceduralMaterial::SetData(const ProceduralMaterialData& data)
{
    std::vector<SubstanceValue> kept;
    kept.reserve(m_Data.inputs.size());
    for (const SubstanceInput& input : m_Data.inputs)
        kept.push_back(input.value);
    m_Data.CopyFromData(data);
    const size_t count = std::min(kept.size(), m_Data.inputs.size());
    for (size_t i = 0; i < count; ++i)
        m_Data.inputs[i].value = kept[i];
    m_Data.SyncMaterial(this);
}

// ---- Inputs ----

SubstanceHandle_* ProceduralMaterial::GetSubstanceHandle() const
{
    return m_Data.GetHandle();
}

// Exact, linear search; the first match wins and null means no such input. The pointer leads into
// m_Data.inputs, so it can go stale when that vector is replaced, as in SetData.
SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name)
{
    for (SubstanceInput& input : m_Data.inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name) const
{
    return const_cast<ProceduralMaterial*>(this)->FindSubstanceInput(name);
}

float ProceduralMaterial::GetSubstanceFloat(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input ? input->value.scalar[0] : 0.0f;
}

bool ProceduralMaterial::GetSubstanceBoolean(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input ? input->value.scalar[0] > 0.5f : false;
}

Vector4f ProceduralMaterial::GetSubstanceVector(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return Vector4f(0, 0, 0, 0);
    const float* s = input->value.scalar;
    return Vector4f(s[0], s[1], s[2], s[3]);
}

ColorRGBAf ProceduralMaterial::GetSubstanceColor(const std::string& name) const
{
    const Vector4f v = GetSubstanceVector(name);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

// Returns the position in enumValues, not the stored value: with values 10, 20, 30 and a stored 20
// the result is 1. Anything that cannot be matched gives -1.
int ProceduralMaterial::GetSubstanceEnum(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || input->enumValues.empty() || !std::isfinite(input->value.scalar[0]))
        return -1;
    const int value = SubstanceKit::ToInt32(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return static_cast<int>(i);
    return -1;
}

Texture2D* ProceduralMaterial::GetSubstanceTexture(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input && input->internalType == 5 ? static_cast<Texture2D*>(input->value.texture) : nullptr;
}

// The other numeric setters end here, with unused components set to 0. The value is not stored
// here but handed to the system with the input's address. The frozen check comes last, so an
// unknown name is ignored without a message.
void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& value)
{
    SubstanceInput* input = FindSubstanceInput(name);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (input == nullptr || system == nullptr || !ThrowOrWarnIfMaterialIsFrozen("SetProceduralVector"))
        return;
    SubstanceValue v;
    v.scalar[0] = value.x;
    v.scalar[1] = value.y;
    v.scalar[2] = value.z;
    v.scalar[3] = value.w;
    system->QueueInput(this, input, v);
}

void ProceduralMaterial::SetSubstanceFloat(const std::string& name, float value)
{
    SetSubstanceVector(name, Vector4f(value, 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceBoolean(const std::string& name, bool value)
{
    SetSubstanceVector(name, Vector4f(value ? 1.0f : 0.0f, 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceColor(const std::string& name, const ColorRGBAf& value)
{
    SetSubstanceVector(name, Vector4f(value.r, value.g, value.b, value.a));
}

void ProceduralMaterial::SetSubstanceEnum(const std::string& name, int index)
{
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || index < 0 || index >= static_cast<int>(input->enumValues.size()))
        return;
    SetSubstanceVector(name, Vector4f(static_cast<float>(input->enumValues[index].value), 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceTexture(const std::string& name, Texture2D* texture)
{
    SubstanceInput* input = FindSubstanceInput(name);
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (input == nullptr || input->type != 8 || system == nullptr ||
        !ThrowOrWarnIfMaterialIsFrozen("SetProceduralTexture"))
        return;
    // Counts the image inputs before this one to find its slot; the result has to agree with
    // AwakeDependencies, which numbers the slots by internalType 5.
    size_t k = 0;
    for (const SubstanceInput& other : m_Data.inputs)
    {
        if (&other == input)
            break;
        if (other.type == 8)
            ++k;
    }
    if (k >= m_Data.textureInputs.size())
        return;
    m_Data.textureInputs[k].textureID = texture ? texture->GetInstanceID() : 0;
    SubstanceValue v;
    v.texture = texture;
    system->QueueInput(this, input, v);
}

// Corrects a new value and stores it in the input; value is changed in place. The order matters:
// non-finite numbers are removed first, then enum values are checked, then components are rounded
// and clamped, and the result is compared with the stored one.
void ProceduralMaterial::Callback_SetSubstanceInput(SubstanceInput* input, SubstanceValue& value)
{
    if (input == nullptr)
        return;
    // Values from scripts may be NaN or infinite: they become 0 before anything compares them.
    for (float& c : value.scalar)
        if (!std::isfinite(c))
            c = 0.0f;
    bool changed = false;
    if (input->type == 8)
    {
        if (input->value.texture != value.texture)
            input->value.texture = value.texture;
        changed = true;
    }
    else
    {
        // A value missing from the list is replaced by the first item: 15 against 10, 20, 30
        // becomes 10.
        if (input->type == 7 && !input->enumValues.empty())
        {
            const int v = SubstanceKit::ToInt32(value.scalar[0]);
            const bool known = std::any_of(input->enumValues.begin(), input->enumValues.end(),
                                           [v](const SubstanceEnumItem& item) { return item.value == v; });
            if (!known)
                value.scalar[0] = static_cast<float>(input->enumValues[0].value);
        }
        const int n = input->GetComponentCount();
        const bool integer = IsSubstanceIntegerType(input->internalType);
        for (int c = 0; c < n; ++c)
        {
            float& v = value.scalar[c];
            if (integer)
            {
                // Half is added before the conversion so that fractions round to the nearest
                // integer: 2.6 is converted from 3.1 and gives 3.
                v = static_cast<float>(SubstanceKit::ToInt32(v + 0.5f));
                if (input->IsFlagSet(kInputClamp))
                {
                    const int low = SubstanceKit::ToInt32(input->minimum);
                    // std::clamp requires low <= high, so a minimum of 8 with a maximum of 3 pins
                    // the value to 8.
                    const int high = std::max(low, SubstanceKit::ToInt32(input->maximum));
                    v = static_cast<float>(std::clamp(static_cast<int>(v), low, high));
                }
            }
            // Bounds come from the package: a NaN bound clamps nothing.
            else if (input->IsFlagSet(kInputClamp) && std::isfinite(input->minimum) && !std::isnan(input->maximum))
                v = std::clamp(v, input->minimum, std::max(input->minimum, input->maximum));
        }
        // Compared after clamping: sending 12 to an input already held at its maximum of 10 does
        // not count as a change.
        for (int c = 0; c < n; ++c)
            if (input->value.scalar[c] != value.scalar[c])
            {
                input->value.scalar[c] = value.scalar[c];
                changed = true;
            }
    }
    if (changed)
    {
        input->EnableFlag(kInputModified);
        if (m_Data.loadingBehavior == 4 || m_Data.loadingBehavior == 5)
        {
            EnableFlag(kFlagCacheDirty);
            MarkAllResend(m_Data);
        }
    }
    // While kFlagConstSizeAndSeed is set, ApplyInputs holds these two values back. Setting either
    // one therefore clears the flag, drops the linked data and prepares a fresh load, even if the
    // value is the same.
    if (IsFlagSet(kFlagConstSizeAndSeed) && (input->name == "$outputsize" || input->name == "$randomseed"))
    {
        EnableFlag(kFlagConstSizeAndSeed, false);
        Clean();
        // Clean() released the archive data too, so it is attached again for the reload.
        if (SubstanceArchive* package = m_SubstancePackage)
            m_Data.SetArchiveData(package->GetArchiveData());
        if (!IsNoLoadBehavior(m_Data.loadingBehavior))
            if (SubstanceSystem* system = GetSubstanceSystemPtr())
                system->IsAlreadyLoadingOrQueueIfNot(this);
    }
}

ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name) const
{
    for (ProceduralTexture* texture : m_Textures)
        if (texture != nullptr && name == texture->GetName())
            return texture;
    return nullptr;
}

bool ProceduralMaterial::IsSubstancePropertyCached(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input ? input->IsFlagSet(kInputCached) : false;
}

void ProceduralMaterial::CacheSubstanceProperty(const std::string& name, bool cached)
{
    if (SubstanceInput* input = FindSubstanceInput(name))
        input->EnableFlag(kInputCached, cached);
}

void ProceduralMaterial::ClearCache()
{
    if (!ThrowOrWarnIfMaterialIsFrozen("ClearCache"))
        return;
    for (SubstanceInput& input : m_Data.inputs)
        input.EnableFlag(kInputCached, false);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueryClearCache(this);
}

void ProceduralMaterial::SetProceduralProcessorUsage(int usage)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->SetProcessorUsage(usage);
}

int ProceduralMaterial::GetProceduralProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system ? system->GetProcessorUsage() : 1;
}

// Drops what is still queued, for all materials; work already running is waited for only when wait
// is true.
void ProceduralMaterial::StopProcessing(bool wait)
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    system->ClearProcessingQueue();
    if (wait)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}

TextureFormat ProceduralMaterial::GetSubstanceTextureFormat(int outputFormat, bool)
{
    if (outputFormat == 0)
        return static_cast<TextureFormat>(33);
    if (outputFormat == 2)
        return static_cast<TextureFormat>(32);
    return kTexFormatRGBA32;
}

// Gives up what generation needs: image pixels, linked data, archive data, the package and the
// image references. Waiting comes first, because the worker may still be using them. The output
// textures stay in m_Textures.
void ProceduralMaterial::FreezeAndReleaseSourceData()
{
    if (IsFlagSet(kFlagFrozen))
        return;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(this);
    m_Data.ReleaseTextureInputs();
    m_Data.Clean();
    m_SubstancePackage = static_cast<SubstanceArchive*>(nullptr);
    for (SubstanceInput& input : m_Data.inputs)
        if (input.internalType == 5)
            input.value.texture = static_cast<Texture2D*>(nullptr);
    EnableFlag(kFlagFrozen);
}

// True means the operation may go on, so callers negate it. The name in the message can differ
// from the method: SetSubstanceVector passes SetProceduralVector.
bool ProceduralMaterial::ThrowOrWarnIfMaterialIsFrozen(const char* operation) const
{
    if (!IsFlagSet(kFlagFrozen))
        return true;
    // The script layer turns this refusal into its invalid-operation exception.
    ErrorStringObject(Format("ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot "
                             "be used anymore.",
                             GetName(), operation)
                          .c_str(),
                      GetInstanceID());
    return false;
}

// Rebuilds once more than m_AnimationUpdateRate milliseconds have passed. With a rate of 42 and a
// last update at 1.000, time 1.030 is skipped because 1.042 >= 1.030, while 1.050 updates. A rate
// below 1 turns animation off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate < 1)
        return;
    // If the clock has gone back, the first test fails and the update happens at once instead of
    // waiting until the old time is reached again.
    if (!(m_LastAnimationTime > time) &&
        m_LastAnimationTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f >= time)
        return;
    m_LastAnimationTime = time;
    SetSubstanceVector("$time", Vector4f(time, 0, 0, 0));
    RebuildTextures();
}

// Changes the reference alone; the archive data in m_Data follows when AwakeDependencies runs.
void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* archive)
{
    m_SubstancePackage = archive;
}

SubstanceArchive* ProceduralMaterial::GetSubstancePackage() const
{
    return m_SubstancePackage;
}

// Works only while linked data exists; the size is not remembered for data linked later.
void ProceduralMaterial::SetCacheSize(int size)
{
    if (m_Data.substanceData != nullptr)
        m_Data.substanceData->SetProceduralMemoryBudget(size);
}

void RegisterClass_ProceduralMaterial()
{
    RegisterInitializeClassCallback(ProceduralMaterial::kClassID, &ProceduralMaterial::RegisterClass, nullptr,
                                    &ProceduralMaterial::PostInitializeClass, &ProceduralMaterial::CleanupClass);
}

void RegisterModule_Substance()
{
    RegisterClass_SubstanceArchive();
    RegisterClass_ProceduralTexture();
    RegisterClass_ProceduralMaterial();
}
