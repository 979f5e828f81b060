#include "game/AppLogic/MainScene/Login/AppLoginMgr.h"

namespace AppLogic::MainScene::Login
{
AppLoginMgr& AppLoginMgr::Instance()
{
    static AppLoginMgr instance;
    return instance;
}
} // namespace AppLogic::MainScene::Login
