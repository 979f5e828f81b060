/*
 * Gives the area its default box and view-volume flag, and loads or saves them through one
 * Transfer template. Vectors that were read pass through ReplaceNonFiniteVector, which the
 * occlusion portal uses as well.
 */
#include "Runtime/Camera/OcclusionArea.h"

#include <cmath>

namespace
{
const Vector3f kDefaultAreaSize(1.0f, 1.0f, 1.0f);
const Vector3f kDefaultAreaCenter(0.0f, 0.0f, 0.0f);
} // namespace

void ReplaceNonFiniteVector(Vector3f& value, const Vector3f& fallback)
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        value = fallback;
}

OcclusionArea::OcclusionArea(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode)
{
    // The members have no initialisers in the class, so this call gives them their first values.
    OcclusionArea::Reset();
}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = kDefaultAreaSize;
    m_Center = kDefaultAreaCenter;
    m_IsViewVolume = true;
}

ORVANE_IMPLEMENT_OBJECT(OcclusionArea, false)

void RegisterClass_OcclusionArea()
{
    RegisterInitializeClassCallback(OcclusionArea::kClassID, &OcclusionArea::RegisterClass,
                                    &OcclusionArea::InitializeClass, nullptr, &OcclusionArea::CleanupClass);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size", 0x200000);
    transfer.Transfer(m_Center, "m_Center", 0x200000);
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // One bad component replaces the whole vector: a size of (2, NaN, 3) becomes (1, 1, 1).
        // Zero and negative sizes are finite and stay.
        ReplaceNonFiniteVector(m_Size, kDefaultAreaSize);
        ReplaceNonFiniteVector(m_Center, kDefaultAreaCenter);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
