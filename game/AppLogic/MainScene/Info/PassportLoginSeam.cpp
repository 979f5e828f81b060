#include "game/AppLogic/MainScene/Info/PassportLoginSeam.h"

#include "game/Global/LogModule.h"

namespace AppLogic::MainScene::Info
{
namespace
{
PassportLoginOpener& Opener()
{
    static PassportLoginOpener opener;
    return opener;
}
} // namespace

void SetPassportLoginOpener(PassportLoginOpener opener)
{
    Opener() = std::move(opener);
}

bool OpenPassportLogin(OrvaneEngine::MonoBehaviour* parent, const PassportPtr& passport, PassportLoginResult done)
{
    const PassportLoginOpener opener = Opener();
    if (!opener)
    {
        LogModule::Warn("GuiInfoDlg: no passport login dialog to ask for the token");
        return false;
    }
    opener(parent, passport, std::move(done));
    return true;
}
} // namespace AppLogic::MainScene::Info
