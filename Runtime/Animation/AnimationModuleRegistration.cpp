#include "Runtime/Animation/AnimationModuleRegistration.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Modules/ModuleManager.h"

namespace
{
// The interface this module installed; one installed by someone else is left to its owner.
TorvikAnimation* s_InstalledAnimation = nullptr;

// The module's classes (Motion, AnimationClip, Animator, Animation) stay in the core class list,
// which every object model, with or without modules, registers.
void RegisterModuleClasses_Animation(ClassRegistrationContext&) {}

void RegisterModuleICalls_Animation() {}

// Runs before the classes initialise, so the lights', renderers' and scripts' custom bindings
// find the interface and register with it.
void InitializeModule_Animation()
{
    if (GetIAnimation() != nullptr)
        return;
    s_InstalledAnimation = ORVANE_NEW(TorvikAnimation, kMemAnimation)();
    SetIAnimation(s_InstalledAnimation);
}

void CleanupModule_Animation()
{
    if (s_InstalledAnimation == nullptr)
        return;
    if (GetIAnimation() == s_InstalledAnimation)
    {
        SetIAnimation(nullptr);
        // Registrations made through it would outlive the bindings their classes free.
        OrvaneEngine::Animation::GetGenericAnimationBindingCache().Clear();
    }
    ORVANE_DELETE(s_InstalledAnimation, kMemAnimation);
}
} // namespace

void RegisterModule_Animation()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Animation, &RegisterModuleICalls_Animation,
                                        &InitializeModule_Animation, &CleanupModule_Animation);
}
