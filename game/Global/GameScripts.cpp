/*
 * Enters the game's script classes into one runtime image and finds them again by name.
 * RegisterGameScriptClasses has to run first; after that, FindGameScriptClass turns a type name
 * into a class and TypeObjectOfClass turns that class into the type object the component calls
 * take. Registration and lookup share no variable: what joins them is that both get their image
 * from GameScriptImage. A null class passes through the last step as null, so the two lookups can
 * be chained without a check between them.
 */
#include "game/Global/GameScripts.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
// Before the secret token window's header, which uses it without including it.
#include "scripting-api/RectTransformRef.h"

#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppStart.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/AppLogic/MainScene/AccountSelect.h"
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"
#include "game/AppLogic/MainScene/GUIAppMainDlg.h"
#include "game/AppLogic/MainScene/GuiAppMainPassportListItem.h"
#include "game/AppLogic/MainScene/GuiPassportInfoPanel.h"
#include "game/AppLogic/MainScene/Info/GuiInfoDlg.h"
#include "game/AppLogic/MainScene/Info/GuiInfoWebview.h"
#include "game/AppLogic/MainScene/Login/GUIAppLoginDlg.h"
#include "game/AppLogic/MainScene/Login/GuiAppLoginDlg2.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/AppSafetyCheckDlg.h"
#include "game/AppLogic/MainScene/ConnectionLog/AppConnectionLogDlg.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockDlg.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretToolMainDlg.h"
#include "game/AppLogic/MainScene/Settings/AppSettingsDlg.h"
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"
#include "game/AppLogic/MainScene/Novel/GUINovelItemCellView.h"
#include "game/AppLogic/MainScene/Novel/GUINovelItemsLineCellView.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReadContentItemCellView.h"
#include "game/AppLogic/MainScene/Novel/GuiMsgBoxNovelNetSetting.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReaderDlg.h"
#include "game/AppLogic/MainScene/Novel/GuiNovelSettingDlg.h"
#include "game/AppLogic/MainScene/Passport/PassportScreenScripts.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/NoticeScreenScripts.h"
#include "game/AppLogic/MainScene/ScoreMall/GUIVqScore.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretToolMainDlg.h"
#include "game/AppLogic/MainScene/Settings/AppSettingsDlg.h"
#include "game/AppLogic/MainScene/WebPage/GuiWebView.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/Base/LogModelForAndroid.h"
#include "game/GameLogic/GameDataPool.h"
#include "game/GameLogic/GameSceneBase.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Login/GameCtrler.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/GameLogic/RollingText.h"
#include "game/GameLogic/SceneMgr.h"
#include "game/GameLogic/TextureManager.h"
#include "game/GameLogic/VqZone.h"
#include "game/Global/AutoSelfDestory.h"
#include "game/Global/Billboard.h"
#include "game/Global/PackageManager.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton2.h"
#include "game/Global/SoundManager.h"
#include "game/Global/VqTest.h"
#include "game/VqGUI/ChatScripts.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUIHelpers.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/ServerChoice/ServerDialogSteps.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Market/MarketScripts.h"
#include "game/VqGUI/Player/WndPlayer.h"
#include "game/VqGUI/PassportLogin/GuiPassportLoginDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginConfirmDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/VqGUI/WebView/WebViewComponent.h"

// Asks the runtime for the image on each call instead of keeping the pointer. Registration and
// lookup both depend on getting the same image for this name, so the name is written here only; a
// different name in one of them would make the lookup search where nothing was registered.
MonoImage* GameScriptImage()
{
    return mono_orvane_register_image("Assembly-CSharp.dll");
}

// The calls pass nothing but the image, so the name and namespace under which a class is known are
// set in its own registration code and not here. There is no guard against a second run: calling
// this once is up to the caller. A new script class needs its header above and a call in this
// list, or a place in one of the group functions called here.
void RegisterGameScriptClasses()
{
    // Fetched once and handed to each call below, so all the classes land in the image that
    // FindGameScriptClass searches.
    MonoImage* image = GameScriptImage();
    AppLogic::AppStart::Register(image);
    AppLogic::AppMainScene::Register(image);
    GameLogic::SceneMgr::Register(image);
    GameLogic::GameSceneBase::Register(image);
    GameLogic::Login::GameCtrler::Register(image);
    ResManager::Register(image);
    PackageManager::Register(image);
    GameLogic::TextureManager::Register(image);
    GameLogic::RollingText::Register(image);
    GameLogic::GameDataPool::Register(image);
    GameLogic::ImageLoading::Register(image);
    Singleton2::Register(image);
    VqTest::Register(image);
    AutoSelfDestory::Register(image);
    Billboard::Register(image);
    GameAudio::SoundManager::Register(image);
    Base::LogModelForAndroid::Register(image);
    // A free function instead of a static Register method, as with the other calls named
    // Register...Classes or Register...Pages. Which classes it enters is decided where the
    // function is defined, so look there before adding a separate call for a class of that group.
    RegisterGUIKitClasses(image);
    VqGUI::ServerChoice::RegisterServerChoicePages(image);
    VqGUI::MainView::RegisterMainViewClasses(image);
    VqGUI::Social::SocialViewCtrler::Register(image);
    RegisterGUIHelperClasses(image);
    AppLogic::GUIConnectServer::Register(image);
    // This class is entered through ClassIn, the one call in the list that is not named Register.
    GUIBaseWindow::ClassIn(image);
    GuiAppLoginDlg2::Register(image);
    GUIAppLoginDlg::Register(image);
    AppLogic::MainScene::GuiPassportInfoPanel::Register(image);
    AppLogic::MainScene::GuiAppMainPassportListItem::Register(image);
    AppLogic::MainScene::GUIAppMainDlg::Register(image);
    AppLogic::MainScene::AccountSelect::Register(image);
    AppLogic::MainScene::Settings::AppSettingsDlg::Register(image);
    AppLogic::MainScene::SecretTool::GuiSecretToolMainDlg::Register(image);
    AppLogic::MainScene::SecretTool::RegisterSecretLockClasses(image);
    AppLogic::MainScene::AppSafetyCheck::RegisterSafetyCheckClasses(image);
    AppLogic::MainScene::ConnectionLog::RegisterConnectionLogClasses(image);
    VqGUI::CommonDlg::GuiCommonDlg::Register(image);
    VqZone::Register(image);
    RegisterFrameClasses(image);
    GameLogic::Login::GuiSecretTokenWnd::Register(image);
    AppLogic::Novel::NovelRequestManager::Register(image);
    AppLogic::Novel::NovelDownLoadMgr::Register(image);
    AppLogic::MainScene::Novel::GuiNovelSettingDlg::Register(image);
    AppLogic::MainScene::Novel::GUINovelReaderDlg::Register(image);
    AppLogic::MainScene::Novel::GUINovelPanel::Register(image);
    AppLogic::MainScene::Novel::GUINovelItemCellView::Register(image);
    AppLogic::MainScene::Novel::GUINovelItemsLineCellView::Register(image);
    AppLogic::MainScene::Novel::GUINovelReadContentItemCellView::Register(image);
    AppLogic::MainScene::Novel::GuiMsgBoxNovelNetSetting::Register(image);
    AppLogic::MainScene::SafetyNotice::RegisterNoticeScreenClasses(image);
    AppLogic::MainScene::ScoreMall::RegisterScoreMallClasses(image);
    AppLogic::MainScene::Passport::RegisterPassportScreenClasses(image);
    VqGUI::PassportLogin::GuiPassportLoginDlg::Register(image);
    VqGUI::WebView::WebViewComponent::Register(image);
    AppLogic::MainScene::WebPage::GuiWebView::Register(image);
    AppLogic::MainScene::Info::GuiInfoWebview::Register(image);
    AppLogic::MainScene::Info::GuiInfoDlg::Register(image);
    VqGUI::ItemGui::RegisterItemGuiClasses(image);
    GameLogic::Market::RegisterMarketGuiClasses(image);
    VqGUI::Player::RegisterPlayerWindowClasses(image);
    RegisterChatClasses(image);
    GuiQRCodeLoginDlg::Register(image);
    GuiQRCodeLoginConfirmDlg::Register(image);
}

// Expects a plain type name without an assembly part: the split is made at the last dot, so a dot
// behind the class name, as in a version number, would move the cut. Upper and lower case must
// match the registered name.
MonoClass* FindGameScriptClass(const std::string& typeName)
{
    // "A.B.C" is cut at position 3 into the namespace "A.B" and the name "C". A name without a dot
    // is looked up in the empty namespace, and ".C" ends up there as well, since the part before
    // its dot is empty.
    const size_t dot = typeName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : typeName.substr(0, dot);
    const std::string name = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    // Reached for an empty text and for one that ends in a dot, such as "A."; neither names a
    // class, so the runtime is not asked.
    if (name.empty())
        return nullptr;
    return mono_class_from_name(GameScriptImage(), nameSpace.c_str(), name.c_str());
}

// Goes from the class to its MonoType and from there to the reflection object, which belongs to a
// domain; the current one is used, so the runtime must be up before this is called. The result is
// a raw pointer to a managed object.
MonoObject* TypeObjectOfClass(MonoClass* klass)
{
    // The null test lets the answer of FindGameScriptClass be passed in directly, even when no
    // class was found.
    return klass != nullptr ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}
