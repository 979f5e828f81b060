#include "Runtime/Dynamics/DynamicsClasses.h"

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"

void RegisterDynamicsClasses()
{
    RegisterClass_PhysicsManager();
    RegisterClass_PhysicMaterial();
    RegisterClass_Rigidbody();
    RegisterClass_Collider();
    RegisterClass_BoxCollider();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_ConstantForce();
}
