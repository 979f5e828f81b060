/*
 * Feeds lens flares and the cameras that show them to the FlareManager. A Flare holds the texture
 * and elements; a LensFlare places one in the scene and keeps a handle to its entry in the
 * manager, where -1 means not registered. Whenever a registered LensFlare changes, through a
 * setter, a moved transform or a reload, PushState sends its complete state again, so the
 * manager's entry never depends on which property changed. A FlareLayer registers the camera on
 * its own object instead and keeps no handle.
 */
#include "Runtime/Camera/Flare.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/BitField.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Flare, false)
ORVANE_IMPLEMENT_OBJECT(LensFlare, false)
ORVANE_IMPLEMENT_OBJECT(FlareLayer, false)

namespace
{
void LensFlareTransformChanged(void* receiver, int, MessageData&)
{
    // The void pointer goes through Object first because a cast straight from void to the derived
    // type would not adjust the address between base and derived class.
    static_cast<LensFlare*>(static_cast<Object*>(receiver))->TransformChanged();
}

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

ColorRGBAf FiniteOr(const ColorRGBAf& c, const ColorRGBAf& fallback)
{
    // One bad channel replaces the whole colour, so a half-valid colour is never mixed with the
    // fallback.
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a) ? c : fallback;
}
} // namespace

void RegisterClass_Flare()
{
    RegisterInitializeClassCallback(Flare::kClassID, &Flare::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_LensFlare()
{
    // LensFlare alone passes an InitializeClass, since it has a transform message to subscribe to.
    RegisterInitializeClassCallback(LensFlare::kClassID, &LensFlare::RegisterClass, &LensFlare::InitializeClass,
                                    nullptr, nullptr);
}

void RegisterClass_FlareLayer()
{
    RegisterInitializeClassCallback(FlareLayer::kClassID, &FlareLayer::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- Flare ----

Flare::Flare(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void Flare::Reset()
{
    Super::Reset();
    // A reset flare starts with one default element, not an empty list.
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored non-finite sizes, places or colours would give the quads non-finite vertices.
    const FlareElement defaults;
    for (FlareElement& e : m_Elements)
    {
        e.m_Position = FiniteOr(e.m_Position, defaults.m_Position);
        e.m_Size = FiniteOr(e.m_Size, defaults.m_Size);
        e.m_Color = FiniteOr(e.m_Color, defaults.m_Color);
    }
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
}

int Flare::GetTextureLayout() const
{
    // Clamped on reading only: a stored -1 is used as 0, while the member keeps its value and is
    // transferred unchanged.
    return std::clamp(m_TextureLayout, 0, kLastTextureLayout);
}

template<class TransferFunction>
void Flare::FlareElement::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ImageIndex);
    TRANSFER(m_Position);
    TRANSFER(m_Size);
    TRANSFER(m_Color);
    TRANSFER(m_UseLightColor);
    TRANSFER(m_Rotate);
    TRANSFER(m_Zoom);
    TRANSFER(m_Fade);
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_FlareTexture);
    // A remapping pass is concerned only with object references, so the texture is handled before
    // this exit. A new reference member belongs above it, or remapping would skip it.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    TRANSFER(m_TextureLayout);
    TRANSFER(m_Elements);
    TRANSFER(m_UseFog);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Flare)

// ---- LensFlare ----

LensFlare::LensFlare(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void LensFlare::Reset()
{
    Super::Reset();
    // CheckConsistency repeats these colour, brightness and fade speed values as its fallbacks;
    // change both together.
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // Bits are layer numbers, as in PushState: 6 is binary 110, so layers 1 and 2 are ignored.
    m_IgnoreLayers = 6;
    m_Directional = false;
}

void LensFlare::CheckConsistency()
{
    Super::CheckConsistency();
    m_Brightness = FiniteOr(m_Brightness, 1.0f);
    m_FadeSpeed = FiniteOr(m_FadeSpeed, 3.0f);
    m_Color = FiniteOr(m_Color, ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f));
}

void LensFlare::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &LensFlareTransformChanged,
                                               MessageIdentifier::kInt);
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Values may have changed under a registered flare, so they are sent again. On a load from
    // disk this is skipped; AddToManager pushes the full state when the flare is registered.
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != -1)
        PushState();
}

void LensFlare::AddToManager()
{
    // The handle must be stored before PushState, which uses it to address the entry.
    m_Handle = GetFlareManager().AddFlare();
    PushState();
}

void LensFlare::RemoveFromManager()
{
    // The pointer getter allows for a manager that no longer exists. The handle is dropped in
    // either case, which stops later setters from pushing.
    FlareManager* manager = GetFlareManagerPtr();
    if (manager != nullptr && m_Handle != -1)
        manager->DeleteFlare(m_Handle);
    m_Handle = -1;
}

void LensFlare::TransformChanged()
{
    if (m_Handle != -1)
        PushState();
}

void LensFlare::SetBrightness(float brightness)
{
    // Like the other setters, this stores first and pushes second, because PushState reads the
    // members. On an unregistered flare the value simply waits for AddToManager.
    m_Brightness = brightness;
    if (m_Handle != -1)
        PushState();
}

void LensFlare::SetFadeSpeed(float fadeSpeed)
{
    m_FadeSpeed = fadeSpeed;
    if (m_Handle != -1)
        PushState();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    if (m_Handle != -1)
        PushState();
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = flare;
    if (m_Handle != -1)
        PushState();
}

void LensFlare::SetIgnoreLayers(uint32_t layers)
{
    m_IgnoreLayers = layers;
    if (m_Handle != -1)
        PushState();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    if (m_Handle != -1)
        PushState();
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare;
}

void LensFlare::PushState()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    Transform* transform = go->QueryComponentTransform();
    Vector3f position(0.0f, 0.0f, 0.0f);
    // For a directional flare this slot carries the object's forward axis in world space instead
    // of a place, so it must always travel with m_Directional. Without a transform it stays at
    // zero.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    const unsigned int layer = go->GetLayer();
    // Layer 5 gives 1 << 5 = 32. Shifting a 32-bit value by 32 or more is undefined, so such a
    // layer gets an empty mask.
    const uint32_t layerMask = layer < 32 ? 1u << layer : 0u;
    GetFlareManager().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Brightness, m_Color, m_FadeSpeed,
                                  layerMask, m_IgnoreLayers);
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Flare);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    TRANSFER(m_Color);
    TRANSFER(m_Brightness);
    TRANSFER(m_FadeSpeed);
    // The mask passes through a BitField copy and is written back afterwards, so the same code
    // serves both reading and writing.
    BitField ignore(m_IgnoreLayers);
    transfer.Transfer(ignore, "m_IgnoreLayers");
    m_IgnoreLayers = ignore.m_Bits;
    TRANSFER(m_Directional);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

// ---- FlareLayer ----

void FlareLayer::AddToManager()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    // An object without a camera registers nothing.
    if (Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr)
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    FlareManager* manager = GetFlareManagerPtr();
    Orvane::GameObject* go = GetGameObjectPtr();
    // The camera is looked up again because none was remembered; the removal takes effect only
    // while the object still has it and the manager exists.
    Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    if (manager != nullptr && camera != nullptr)
        manager->RemoveCamera(*camera);
}
