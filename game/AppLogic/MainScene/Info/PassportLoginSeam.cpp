/*
 * Hands a login request to the opener if one is set, otherwise to the passport login dialog.
 * Either way the completion callback is moved along, so the caller must not use it afterwards.
 */
#include "game/AppLogic/MainScene/Info/PassportLoginSeam.h"

#include "GameMessages.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/PassportLogin/GuiPassportLoginDlg.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/TransformRef.h"

namespace AppLogic::MainScene::Info
{
namespace
{
PassportLoginOpener& Opener()
{
    static PassportLoginOpener opener;
    return opener;
}

// The passport login dialog itself, made under the parent (the portal): its answer goes to done.
bool OpenTheDialog(OrvaneEngine::MonoBehaviour* parent, const PassportPtr& passport, PassportLoginResult done)
{
    // Both pointers are dereferenced below, so a missing one is refused before any dialog is made.
    if (parent == nullptr || passport == nullptr)
        return false;
    const OrvaneEngine::TransformRef under(OrvaneEngine::BehaviourRef(parent).get_transform());
    VqGUI::PassportLogin::GuiPassportLoginDlg* dialog = VqGUI::PassportLogin::GuiPassportLoginDlg::AddDlg(under);
    if (dialog == nullptr)
    {
        LogModule::Warn("GuiInfoDlg: the passport login dialog cannot be made; the token is not asked for");
        return false;
    }
    dialog->Show(*passport, std::move(done));
    return true;
}
} // namespace

void SetPassportLoginOpener(PassportLoginOpener opener)
{
    Opener() = std::move(opener);
}

bool OpenPassportLogin(OrvaneEngine::MonoBehaviour* parent, const PassportPtr& passport, PassportLoginResult done)
{
    // Works on a copy, so an opener that sets another one while it runs does not destroy the
    // function being executed.
    const PassportLoginOpener opener = Opener();
    if (!opener)
        return OpenTheDialog(parent, passport, std::move(done));
    // An opener returns nothing, so having one set counts as the login being shown.
    opener(parent, passport, std::move(done));
    return true;
}
} // namespace AppLogic::MainScene::Info
