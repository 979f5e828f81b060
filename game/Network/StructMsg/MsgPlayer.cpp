/*
 * Copies a looked-at player's record into the hero's dummy and opens the player window on it. The
 * handler fills the dummy first, then shows the window and flushes it, so the fields must be set
 * before those two calls. The window is also given the dialog to go back to, chosen from what is
 * active at that moment.
 */
#include "game/Network/StructMsg/MsgPlayer.h"

#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/GameLogic/HeroData.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

namespace Network::StructMsg
{
namespace
{
bool DlgActive(AppLogic::EnumSubDlg dlg)
{
    GUIBaseWindow* window = AppLogic::AppMainScene::GetDlg(dlg);
    // The null test has to come first: a dialog GetDlg does not return counts as inactive.
    return window != nullptr && OrvaneEngine::MonoBehaviourRef(window).get_gameObject().get_activeSelf();
}

// The dialog the player window returns to: the game's main view, unless one of the chat, social
// or market dialogs is active (the later test wins).
AppLogic::EnumSubDlg ReturnDialog()
{
    using AppLogic::EnumSubDlg;
    // With Chat and Market both active, back goes from GameMain to Chat to Market.
    EnumSubDlg back = EnumSubDlg::GameMain;
    if (DlgActive(EnumSubDlg::Chat))
        back = EnumSubDlg::Chat;
    if (DlgActive(EnumSubDlg::Social))
        back = EnumSubDlg::Social;
    if (DlgActive(EnumSubDlg::Market))
        back = EnumSubDlg::Market;
    return back;
}
} // namespace

void MsgPlayer::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgPlayer, &MsgPlayer::HandleStructMsg>(kId);
}

void MsgPlayer::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgPlayer> msg)
{
    // A null message or another record type leaves both dummy and window untouched.
    if (!msg || msg->ucType != kViewedPlayer)
        return;
    // Bound by reference, so the lines below change the hero's own dummy; a field not set here
    // keeps its previous value.
    GameLogic::Dummy& viewed = Hero().GetDummy();
    viewed.Name = TextAt(msg->szBuf, 0);
    viewed.Profession = msg->ucUserProfession;
    viewed.LookFace = msg->dwLookFace;
    viewed.Level = msg->ucUserLevel;
    viewed.GodLevel = msg->ucGodLev;
    viewed.LegionId = msg->idSyn;
    viewed.LegionRank = msg->usSynRank;
    viewed.MemberTitle = msg->ucMemberTitle;
    viewed.NobilityRank = msg->ucNobilityRank;
    viewed.FamilyId = msg->idFamily;
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Player, nullptr, ReturnDialog(), false);
    AppLogic::AppMainScene::FlushPlayerWindow(0);
}
} // namespace Network::StructMsg
