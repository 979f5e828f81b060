/*
 * Mirrors a component's colour, size, position and layer into a record of the halo manager, which
 * does the drawing. m_Handle ties the two together: AddToManager obtains it, WriteState pushes the
 * state through it on registration, on a later awake and on transform messages, and
 * RemoveFromManager clears it. HaloLayer is merely registered as a class here.
 */
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Graphics/Transform.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Halo, false)
ORVANE_IMPLEMENT_OBJECT(HaloLayer, false)

namespace
{
// The receiver must have been passed as an Object pointer: a void pointer carries no type, so the
// cast goes back through Object before it goes down to Halo.
void HaloTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Halo*>(static_cast<Object*>(receiver))->TransformChanged();
}
} // namespace

void RegisterClass_Halo()
{
    RegisterInitializeClassCallback(Halo::kClassID, &Halo::RegisterClass, &Halo::InitializeClass, nullptr, nullptr);
}

void RegisterClass_HaloLayer()
{
    RegisterInitializeClassCallback(HaloLayer::kClassID, &HaloLayer::RegisterClass, nullptr, nullptr, nullptr);
}

Halo::Halo(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // m_Color and m_Size have no initialisers of their own, so their first values come from this
    // call.
    Halo::Reset();
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored non-finite size would give the strip non-finite vertices.
    if (!std::isfinite(m_Size))
        m_Size = 5.0f;
}

void Halo::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &HaloTransformChanged,
                                               MessageIdentifier::kInt);
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Without a handle there is no record to refresh; AddToManager writes the state once it has
    // made one.
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != 0)
        WriteState();
    LoadHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    m_Handle = manager->AddHalo();
    WriteState();
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManager())
        manager->DeleteHalo(m_Handle, this);
    // Cleared even when the manager is already gone, so that later transform messages are ignored.
    m_Handle = 0;
}

void Halo::TransformChanged()
{
    if (m_Handle != 0)
        WriteState();
}

void Halo::WriteState()
{
    HaloManager* manager = GetHaloManager();
    Orvane::GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || go == nullptr)
        return;
    Transform* transform = go->QueryComponentTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const unsigned int layer = go->GetLayer();
    // Shifting a 32-bit value by 32 or more is undefined, so such a layer gets an empty mask that
    // no camera selects. Layer 5 gives 32.
    const uint32_t layerMask = layer < 32 ? 1u << layer : 0u;
    manager->UpdateHalo(m_Handle, position, m_Color, m_Size, layerMask, this);
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remap pass visits object references only, and neither field below is one.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Halo)
