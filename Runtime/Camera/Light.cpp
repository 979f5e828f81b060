/*
 * Keeps a light's parameter block, its light manager entry and its halo and flare records in step
 * with the component and its game object. A typical change makes the block private, writes the
 * field, then runs Precalc, which derives the dependent values and refreshes halo and flare.
 * Transform messages count only while the light is added to its manager, so AddToManager reads the
 * transform afresh. Transfer moves the same block to and from storage and converts data of lower
 * versions while reading.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/BitField.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Light, false)

namespace
{
// The receiver arrives as a void pointer standing for an Object, so it is cast back to Object
// first and then down to Light; going straight to Light would skip any pointer adjustment between
// the two.
void LightTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Light*>(static_cast<Object*>(receiver))->TransformChanged();
}
} // namespace

void RegisterClass_Light()
{
    RegisterInitializeClassCallback(Light::kClassID, &Light::RegisterClass, &Light::InitializeClass, nullptr,
                                    &Light::CleanupClass);
}

void Light::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &LightTransformChanged,
                                               MessageIdentifier::kInt);
    // Data stored under m_IndirectIntensity is accepted for m_BounceIntensity, the name Transfer
    // uses.
    RegisterAllowNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
    InitializeLightAnimationBindingInterface();
}

void Light::CleanupClass()
{
    CleanupLightAnimationBindingInterface();
}

Light::Light(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_Shared = ORVANE_NEW(SharedLightData, kMemDefault)();
}

Light::~Light()
{
    // A light destroyed without leaving the manager must not stay listed.
    GetLightManager().RemoveLight(this);
    if (m_Shared != nullptr)
        m_Shared->Release(kMemDefault);
}

// Gives up the block early and nulls the pointer, so the destructor does not release the same
// reference twice. Setters and accessors of the block must not run after this, as they use
// m_Shared without a null test.
void Light::MainThreadCleanup()
{
    if (m_Shared != nullptr)
    {
        m_Shared->m_RenderEvents.RemoveAllCommandBuffers();
        m_Shared->Release(kMemDefault);
        m_Shared = nullptr;
    }
    Super::MainThreadCleanup();
}

void Light::AddCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    UnshareLightData();
    m_Shared->m_RenderEvents.AddCommandBuffer(event, buffer);
}

void Light::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    UnshareLightData();
    m_Shared->m_RenderEvents.RemoveCommandBuffer(event, buffer);
}

void Light::RemoveCommandBuffers(int event)
{
    UnshareLightData();
    m_Shared->m_RenderEvents.RemoveCommandBuffers(event);
}

void Light::RemoveAllCommandBuffers()
{
    UnshareLightData();
    m_Shared->m_RenderEvents.RemoveAllCommandBuffers();
}

const std::vector<RenderingCommandBuffer*>& Light::GetCommandBuffers(int event) const
{
    return m_Shared->m_RenderEvents.GetCommandBuffers(event);
}

// Copy-on-write step. A count of 1 means this light is the sole holder and may write in place. If
// a culling result holds the block too, the count is 2: the light moves to a copy and the result
// keeps the old values. A reference taken from GetLightData before the call may then point at the
// old block, so fetch it afterwards.
void Light::UnshareLightData() const
{
    if (m_Shared->GetRefCount() == 1)
        return;
    SharedLightData* copy = ORVANE_NEW(SharedLightData, kMemDefault)(*m_Shared);
    // Released only after the copy is made; giving up the reference first could let the other
    // holder free the block while it is being read.
    m_Shared->Release(kMemDefault);
    m_Shared = copy;
}

// ---- Life cycle ----

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_Shared->Reset();
    m_BounceIntensity = 1.0f;
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    m_Shared->CheckConsistency();
    if (!std::isfinite(m_BounceIntensity))
        m_BounceIntensity = 1.0f;
}

// Writes the placement into the block without making it private, so callers run UnshareLightData
// first. Without a game object or a Transform the block keeps its last placement.
void Light::UpdateTransformFromGameObject()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (Transform* transform = go->QueryComponentTransform())
        m_Shared->UpdateTransform(*transform);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    m_Shared->m_OwnerInstanceID = GetInstanceID();
    if ((mode & kDidLoadFromDisk) == 0 && GetEnabled() && GetGameObjectPtr() != nullptr && IsGameObjectActive())
        UpdateTransformFromGameObject();
    Precalc();
}

void Light::AddToManager()
{
    UnshareLightData();
    UpdateTransformFromGameObject();
    // The vertex record follows the transform.
    m_Shared->CalculateVertexLightData();
    GetLightManager().AddLight(this);
    SetupHalo();
    SetupFlare();
}

// Handles are reset even when their manager is already gone, so a later AddToManager asks for new
// records. The empty values differ: 0 for a halo, -1 for a flare.
void Light::RemoveFromManager()
{
    LightManager& manager = GetLightManager();
    if (manager.IsListed(this))
        manager.RemoveLight(this);
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle, this);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::TransformChanged()
{
    if (!IsAddedToManager())
        return;
    UnshareLightData();
    UpdateTransformFromGameObject();
    Precalc();
}

void Light::Precalc()
{
    UnshareLightData();
    m_Shared->Precalc();
    SetupHalo();
    SetupFlare();
}

// Deletes the halo record when the halo is switched off or the light is inactive; otherwise adds
// one on first use and updates it. Repeated calls reuse the same handle.
void Light::SetupHalo()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    HaloManager* halos = GetHaloManager();
    if (!m_Shared->m_DrawHalo || go == nullptr || !go->IsActive() || !GetEnabled() || halos == nullptr)
    {
        if (m_HaloHandle != 0 && halos != nullptr)
            halos->DeleteHalo(m_HaloHandle, this);
        m_HaloHandle = 0;
        return;
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo();
    if (m_HaloHandle == 0)
        return;
    // Strength passes through the gamma curve for the colour but enters the range product below
    // unchanged: strength 0.5 and range 10 give 5.
    const float scale = LinearToGammaSpace(strength) * m_Shared->m_Intensity;
    const ColorRGBAf c = m_Shared->m_Color * scale;
    // The layer becomes a one-bit mask, layer 5 giving 32. Shifting a 32-bit value by 32 or more
    // is undefined, so such a layer gives an empty mask.
    const unsigned int layer = go->GetLayer();
    halos->UpdateHalo(m_HaloHandle, m_Shared->m_WorldPosition, ColorRGBA32(c), strength * m_Shared->m_Range,
                      layer < 32 ? 1u << layer : 0u, this);
}

void Light::SetupFlare()
{
    Flare* flare = m_Shared->m_Flare;
    Orvane::GameObject* go = GetGameObjectPtr();
    if (flare == nullptr || go == nullptr || !go->IsActive() || !GetEnabled())
    {
        if (m_FlareHandle != -1)
        {
            if (FlareManager* flares = GetFlareManagerPtr())
                flares->DeleteFlare(m_FlareHandle);
            m_FlareHandle = -1;
        }
        return;
    }
    const bool directional = m_Shared->m_Type == kLightDirectional;
    // A directional light passes its direction in place of a position; the flag handed to
    // UpdateFlare tells the two apart.
    const Vector3f where = directional ? m_Shared->m_WorldDirection : m_Shared->m_WorldPosition;
    FlareManager& flares = GetFlareManager();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
    const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
    const unsigned int layer = go->GetLayer();
    // Layers 1 and 2 never hide a flare.
    const uint32_t kIgnoredLayers = 6u;
    flares.UpdateFlare(m_FlareHandle, flare, where, directional, brightness, m_Shared->m_Color * m_Shared->m_Intensity,
                       fadeSpeed, layer < 32 ? 1u << layer : 0u, kIgnoredLayers);
}

// ---- Setters: each makes the block private first ----

void Light::SetType(LightType type)
{
    UnshareLightData();
    m_Shared->m_Type = type;
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_Shared->m_Color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    // NaN from a script lands on 0 like a negative value.
    m_Shared->m_Intensity = intensity > 0.0f ? std::min(intensity, 8.0f) : 0.0f;
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_Shared->m_Range = range;
    Precalc();
}

void Light::SetSpotAngle(float degrees)
{
    UnshareLightData();
    m_Shared->m_SpotAngle = degrees;
    Precalc();
}

void Light::SetShadowType(ShadowType type)
{
    UnshareLightData();
    m_Shared->m_Shadows.m_Type = type;
}

void Light::SetRenderMode(LightRenderMode mode)
{
    UnshareLightData();
    m_Shared->m_RenderMode = mode;
}

void Light::SetCullingMask(uint32_t mask)
{
    UnshareLightData();
    m_Shared->m_CullingMask = mask;
}

void Light::SetDrawHalo(bool drawHalo)
{
    UnshareLightData();
    m_Shared->m_DrawHalo = drawHalo;
    SetupHalo();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (m_Shared->m_ActuallyLightmapped == lightmapped)
        return;
    UnshareLightData();
    m_Shared->m_ActuallyLightmapped = lightmapped;
}

// An inactive light only stores the flare, and AddToManager makes the record later through
// SetupFlare. Setting null on an active light makes SetupFlare delete the record.
void Light::SetFlare(Flare* flare)
{
    if (static_cast<Flare*>(m_Shared->m_Flare) == flare)
        return;
    UnshareLightData();
    m_Shared->m_Flare = flare;
    Orvane::GameObject* go = GetGameObjectPtr();
    if (GetEnabled() && go != nullptr && go->IsActive())
        SetupFlare();
}

void Light::SetCookie(Texture* cookie)
{
    if (m_Shared->GetCookie() == cookie)
        return;
    UnshareLightData();
    m_Shared->m_Cookie = cookie;
    m_Shared->CheckConsistency();
    Precalc();
}

// ---- Serialised form ----

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kSimpleEditorMask);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
    transfer.Transfer(m_NearPlane, "m_NearPlane");
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    // A remap pass changes the block only when it writes back, so only then is a private copy
    // worth making.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (transfer.IsWriteBack())
            UnshareLightData();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // Reading overwrites the fields in place, so the block must be private first. This has to
        // come before the reference d is taken, which would otherwise stay on the old block.
        UnshareLightData();
    }
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    SharedLightData& d = *m_Shared;
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A remap pass visits only the block's object references, so a new reference field has to
        // be added here as well as in the full list below.
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(d.m_Flare, "m_Flare");
        return;
    }
    else
    {
        transfer.Transfer(d.m_Type, "m_Type", kSimpleEditorMask);
        transfer.Transfer(d.m_Color, "m_Color", kSimpleEditorMask);
        transfer.Transfer(d.m_Intensity, "m_Intensity");
        transfer.Transfer(d.m_Range, "m_Range", kSimpleEditorMask);
        transfer.Transfer(d.m_SpotAngle, "m_SpotAngle", kSimpleEditorMask);
        transfer.Transfer(d.m_CookieSize, "m_CookieSize");
        transfer.Transfer(d.m_Shadows, "m_Shadows");
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(d.m_DrawHalo, "m_DrawHalo", kSimpleEditorMask);
        transfer.Transfer(d.m_ActuallyLightmapped, "m_ActuallyLightmapped", kSimpleEditorMask | kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(d.m_Flare, "m_Flare");
        transfer.Transfer(d.m_RenderMode, "m_RenderMode");
        BitField mask(d.m_CullingMask);
        transfer.Transfer(mask, "m_CullingMask");
        d.m_CullingMask = mask.m_Bits;
        transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
        transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
        if constexpr (TransferFunction::IsReading())
        {
            // Data of version 2 or lower gets its cookie size from the spot angle: 30 gives 60.
            if (transfer.IsVersionSmallerOrEqual(2))
                d.m_CookieSize = d.m_SpotAngle * 2.0f;
            if (transfer.IsVersionSmallerOrEqual(5))
            {
                // For version 5 or lower a stored intensity of 0.5 becomes 1. In linear colour
                // space the doubled value then goes through the gamma curve; the curve is not
                // linear, so the order of the two steps matters.
                d.m_Intensity *= 2.0f;
                if (GetActiveColorSpace() == kLinearColorSpace)
                    d.m_Intensity = LinearToGammaSpace(d.m_Intensity);
            }
        }
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Light)
