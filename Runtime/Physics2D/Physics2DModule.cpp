/*
 * Plugs the 2D physics into the engine's module manager through four callbacks: class
 * registration, internal calls, start-up and shut-down. Start-up creates the Physics2DManager and
 * publishes it as the engine's IPhysics2D; shut-down withdraws that pointer and frees the object
 * behind it. RegisterModule_Physics2D only hands the callbacks over and creates nothing itself.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace
{
// The module's classes in their registration order.
void RegisterModuleClasses_Physics2D(ClassRegistrationContext&)
{
    // The list runs from general to particular: Collider2D comes before the shaped colliders,
    // Joint2D and AnchoredJoint2D before the concrete joints, Effector2D before the five
    // effectors. Keep that pattern when adding a class.
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_PhysicsMaterial2D();
    RegisterClass_Collider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_Joint2D();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_WheelJoint2D();
    RegisterClass_RelativeJoint2D();
    RegisterClass_FixedJoint2D();
    RegisterClass_FrictionJoint2D();
    RegisterClass_TargetJoint2D();
    RegisterClass_PhysicsUpdateBehaviour2D();
    RegisterClass_ConstantForce2D();
    RegisterClass_Effector2D();
    RegisterClass_AreaEffector2D();
    RegisterClass_BuoyancyEffector2D();
    RegisterClass_PointEffector2D();
    RegisterClass_PlatformEffector2D();
    RegisterClass_SurfaceEffector2D();
}

void RegisterModuleICalls_Physics2D() {}

void InitializeModule_Physics2D()
{
    // The interface pointer is the owning one: CleanupModule_Physics2D frees whatever is stored
    // here, under the same memory label.
    SetIPhysics2D(ORVANE_NEW(Physics2DManager, kMemPhysics2D)());
}

void CleanupModule_Physics2D()
{
    // The downcast holds because InitializeModule_Physics2D stores a Physics2DManager here. The
    // pointer is withdrawn before the delete, so code asking for the interface during destruction
    // gets null and not a half-destroyed manager.
    auto* manager = static_cast<Physics2DManager*>(GetIPhysics2D());
    SetIPhysics2D(nullptr);
    // A clean-up with no manager published, such as a second one in a row, does nothing.
    if (manager != nullptr)
        ORVANE_DELETE(manager, kMemPhysics2D);
}
} // namespace

void RegisterModule_Physics2D()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Physics2D, &RegisterModuleICalls_Physics2D,
                                        &InitializeModule_Physics2D, &CleanupModule_Physics2D);
}
