#pragma once
// The surface asset of 3D physics: friction, bounciness and how two surfaces combine them. Each
// material owns one kit material that colliders put on their shapes; the project's default
// material also feeds SDK material 0, the material of every shape without one.
#include "Runtime/BaseClasses/NamedObject.h"

namespace physx
{
class PxMaterial;
}

class PhysicMaterial : public NamedObject
{
    ORVANE_DECLARE_OBJECT(PhysicMaterial, NamedObject, 134, "PhysicMaterial")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetDynamicFriction(float friction);
    void SetStaticFriction(float friction);
    void SetBounciness(float bounciness);
    // Script numbering (0 average, 1 multiply, 2 minimum, 3 maximum); stored in the kit's.
    int GetFrictionCombine() const;
    int GetBounceCombine() const;
    void SetFrictionCombine(int mode);
    void SetBounceCombine(int mode);

    // Copies the values into the given kit material, or into the own one when none is given.
    void InitPxMaterial(physx::PxMaterial* material = nullptr);
    void ReleasePxMaterial();
    void CopyMaterialToDefault();
    void ChangedMaterial();
    physx::PxMaterial* GetPxMaterial() const { return m_Material; }
    int GetOwner() const { return m_Owner; }

    // The owner's private copy of the material (made on first request).
    static PhysicMaterial& GetInstantiatedMaterial(PhysicMaterial* material, Object& owner);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool IsDefaultMaterial() const;

    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    physx::PxMaterial* m_Material = nullptr;
    int m_Owner = 0;
};

// Maps between the script and the kit numbering of combine modes (the map is its own inverse);
// a value outside 0..3 becomes 0.
int MapCombineMode(int mode);

void RegisterClass_PhysicMaterial();
