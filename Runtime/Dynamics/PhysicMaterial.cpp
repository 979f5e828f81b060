/*
 * Keeps a physics material's friction, bounciness and combine modes as serialized fields and
 * mirrors them into a PxMaterial created on the first awake with an SDK present. Setters correct
 * the value, store it, then pass it to the PxMaterial if there is one, so they also work before
 * that awake. If the asset is the manager's default material, its values can be copied into the
 * SDK's default material as well. Combine modes are stored in the SDK's numbering and translated
 * only in the getters and setters.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(PhysicMaterial, false)

using namespace physx;

namespace PhysicMaterialDetail
{
namespace
{
// NaN becomes 0.
float Clamp01(float value)
{
    // NaN fails the comparison and takes the 0 branch; 1.5 gives 1 and -0.2 gives 0.
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}
} // namespace
} // namespace PhysicMaterialDetail
using namespace PhysicMaterialDetail;

int MapCombineMode(int mode)
{
    // Swaps 1 and 2 and keeps 0 and 3, so the table is its own inverse and serves both directions:
    // setting 1 stores 2, and reading maps that 2 back to 1. Anything outside 0-3 becomes 0.
    static constexpr int kMap[4] = {0, 2, 1, 3};
    return mode >= 0 && mode <= 3 ? kMap[mode] : 0;
}

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(0.6f),
      m_StaticFriction(0.6f), m_Bounciness(0.0f)
{
}

void PhysicMaterial::InitializeClass()
{
    // Data stored under the older spelling of the key still loads into the bounciness field.
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
}

bool PhysicMaterial::IsDefaultMaterial() const
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Compares instance IDs, so the default material need not be loaded for the test; without a
    // manager no material counts as the default.
    return manager != nullptr && manager->GetDefaultMaterialReference().GetInstanceID() == GetInstanceID();
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PxPhysics* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return;
    // A later awake keeps the existing PxMaterial and only refreshes its values, so shapes already
    // using it see the change.
    if (m_Material == nullptr)
    {
        m_Material = sdk->createMaterial(m_StaticFriction, m_DynamicFriction, Clamp01(m_Bounciness));
        if (m_Material == nullptr)
            ErrorStringObject("Could not create Material. Maybe you have too many materials in your scene. Only 65535 "
                              "are allowed.",
                              GetInstanceID());
    }
    // Creation takes no combine modes, so they are set here. If creation failed, this call finds
    // no material and does nothing.
    InitPxMaterial();
    if (IsDefaultMaterial())
        InitPxMaterial(GetDefaultPxMaterial());
}

void PhysicMaterial::MainThreadCleanup()
{
    ReleasePxMaterial();
    Super::MainThreadCleanup();
}

void PhysicMaterial::ReleasePxMaterial()
{
    if (m_Material != nullptr)
        m_Material->release();
    // Cleared so that a second release does nothing and the setters go back to changing only the
    // fields.
    m_Material = nullptr;
}

void PhysicMaterial::InitPxMaterial(PxMaterial* material)
{
    // Null stands for the material's own PxMaterial. A missing default material therefore leads to
    // a harmless second write of the same values.
    if (material == nullptr)
        material = m_Material;
    if (material == nullptr)
        return;
    material->setDynamicFriction(m_DynamicFriction);
    material->setStaticFriction(m_StaticFriction);
    material->setRestitution(Clamp01(m_Bounciness));
    // The field already holds the SDK's numbering, so it is cast without MapCombineMode; mapping
    // it here would swap modes 1 and 2.
    material->setFrictionCombineMode(static_cast<PxCombineMode::Enum>(m_FrictionCombine));
    material->setRestitutionCombineMode(static_cast<PxCombineMode::Enum>(m_BounceCombine));
}

void PhysicMaterial::CopyMaterialToDefault()
{
    InitPxMaterial(GetDefaultPxMaterial());
}

void PhysicMaterial::ChangedMaterial()
{
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

void PhysicMaterial::SetDynamicFriction(float friction)
{
    // NaN fails the test as a negative value does.
    if (!(friction >= 0.0f))
    {
        // Reported before the correction, so that the message shows the value the caller passed.
        ErrorStringObject(Format("Physics material %s cannot have dynamicFriction = %f", GetName(), friction).c_str(),
                          GetInstanceID());
        friction = 0.0f;
    }
    m_DynamicFriction = friction;
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(friction);
}

void PhysicMaterial::SetStaticFriction(float friction)
{
    if (!(friction >= 0.0f))
    {
        ErrorStringObject(Format("Physics material %s cannot have staticFriction = %f", GetName(), friction).c_str(),
                          GetInstanceID());
        friction = 0.0f;
    }
    m_StaticFriction = friction;
    if (m_Material != nullptr)
        m_Material->setStaticFriction(friction);
}

void PhysicMaterial::SetBounciness(float bounciness)
{
    if (!(bounciness >= 0.0f && bounciness <= 1.0f))
    {
        ErrorStringObject(Format("Physics material %s cannot have bounciness = %f", GetName(), bounciness).c_str(),
                          GetInstanceID());
        // The setter corrects instead of refusing: 1.5 is reported and then stored as 1, and NaN
        // as 0.
        bounciness = Clamp01(bounciness);
    }
    m_Bounciness = bounciness;
    if (m_Material != nullptr)
        m_Material->setRestitution(bounciness);
    ChangedMaterial();
}

int PhysicMaterial::GetFrictionCombine() const
{
    return MapCombineMode(m_FrictionCombine);
}

int PhysicMaterial::GetBounceCombine() const
{
    return MapCombineMode(m_BounceCombine);
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    // The argument uses the public numbering and the field the SDK's, so a caller's 2 is stored as
    // 1.
    m_FrictionCombine = MapCombineMode(mode);
    if (m_Material != nullptr)
        m_Material->setFrictionCombineMode(static_cast<PxCombineMode::Enum>(m_FrictionCombine));
    ChangedMaterial();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = MapCombineMode(mode);
    if (m_Material != nullptr)
        m_Material->setRestitutionCombineMode(static_cast<PxCombineMode::Enum>(m_BounceCombine));
    ChangedMaterial();
}

PhysicMaterial& PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, Object& owner)
{
    // A material already made for this owner is returned as it is, so repeated calls do not pile
    // up copies. A shared material, or one made for another owner, is copied, and changes to the
    // copy leave the source alone.
    if (material != nullptr && material->m_Owner == owner.GetInstanceID())
        return *material;
    auto* instance = static_cast<PhysicMaterial*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Gives a null source its default values; otherwise the copies below replace them.
    instance->Reset();
    if (material != nullptr)
    {
        instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        instance->m_FrictionCombine = material->m_FrictionCombine;
        instance->m_BounceCombine = material->m_BounceCombine;
        instance->m_DynamicFriction = material->m_DynamicFriction;
        instance->m_StaticFriction = material->m_StaticFriction;
        instance->m_Bounciness = material->m_Bounciness;
    }
    else
        instance->SetName("Default (Instance)");
    instance->m_Owner = owner.GetInstanceID();
    // Must come after the fields are filled in, since this creates the PxMaterial from them.
    instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *instance;
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kSimpleEditorMask);
    transfer.Transfer(m_StaticFriction, "staticFriction", kSimpleEditorMask);
    transfer.Transfer(m_Bounciness, "bounciness", kSimpleEditorMask);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    // The corrections below apply only to values just read; writing stores the fields as they
    // stand.
    if (!TransferFunction::IsReading())
        return;
    // Stored values outside the kit's ranges would reach the simulation as they are.
    // (NaN, infinite or negative friction reads as none; bounciness keeps to 0-1 as the setter's.)
    if (!(m_DynamicFriction >= 0.0f) || !std::isfinite(m_DynamicFriction))
        m_DynamicFriction = 0.0f;
    if (!(m_StaticFriction >= 0.0f) || !std::isfinite(m_StaticFriction))
        m_StaticFriction = 0.0f;
    if (!(m_Bounciness >= 0.0f))
        m_Bounciness = 0.0f;
    else if (m_Bounciness > 1.0f)
        m_Bounciness = 1.0f;
    // Stored modes are already in the SDK's numbering, so they are only checked for range. Passing
    // them through MapCombineMode would swap 1 and 2 on every load.
    m_FrictionCombine = m_FrictionCombine >= 0 && m_FrictionCombine <= 3 ? m_FrictionCombine : 0;
    m_BounceCombine = m_BounceCombine >= 0 && m_BounceCombine <= 3 ? m_BounceCombine : 0;
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

void RegisterClass_PhysicMaterial()
{
    RegisterInitializeClassCallback(PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass,
                                    &PhysicMaterial::InitializeClass, nullptr, nullptr);
}
