/*
 * Forwards the engine's Awake, Start and Update calls to virtual hooks, and registers the class
 * with the managed runtime under those three names.
 */
#include "game/GameLogic/GameSceneBase.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/Global/Singleton.h"

namespace GameLogic
{
// An override that does not call this base version skips the step that brings the manager into
// being.
void GameSceneBase::OnStart()
{
    (void)Singleton<AppLogic::AppManager>::Instance();
}

MonoClass* GameSceneBase::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "GameSceneBase")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GameSceneBase>()
        .Method<&GameSceneBase::Awake>("Awake")
        .Method<&GameSceneBase::Start>("Start")
        .Method<&GameSceneBase::Update>("Update");
}
} // namespace GameLogic
