/*
 * Ends eight process-wide objects in one fixed sequence, so the order of the statements is the
 * whole logic: an object that a destructor still calls into must stand further down the list.
 */
#include "game/AppLogic/ReleaseSingletons.h"

#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"

namespace AppLogic
{
void ReleaseGameSingletons()
{
    Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Release();
    Singleton<AppManager>::Release();
    Singleton<GameLogic::GameManager>::Release();
    Singleton<PassportInfoMgr>::Release();
    Singleton<GameContents>::Release();
    // These three are held by VqSingleton, hence DestroyInstance; the receiver outlives the rest.
    VqSingleton<CppInterface::CppGuiEventHandler>::DestroyInstance();
    VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
    VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
}
} // namespace AppLogic
