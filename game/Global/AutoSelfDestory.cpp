/*
 * Adds up frame times in Update and destroys the whole game object, not just this behaviour, when
 * the sum passes the lifetime.
 */
#include "game/Global/AutoSelfDestory.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"

void AutoSelfDestory::Update()
{
    m_Elapsed += OrvaneEngine::Time::get_deltaTime();
    // Strictly greater: with the default 0.5, a sum of exactly 0.5 lives one more frame.
    if (m_Elapsed > m_LifeTime)
        OrvaneEngine::ObjectRefBase::Destroy(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

MonoClass* AutoSelfDestory::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AutoSelfDestory")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AutoSelfDestory>()
        .Method<&AutoSelfDestory::Start>("Start")
        .Method<&AutoSelfDestory::Update>("Update");
}
