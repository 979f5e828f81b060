#include "game/GameLogic/SceneMgr.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace GameLogic
{
SceneMgr::~SceneMgr()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

MonoClass* SceneMgr::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "SceneMgr")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SceneMgr>()
        .Method<&SceneMgr::Awake>("Awake");
}
} // namespace GameLogic
