// The content screens in the gui bundle of the default release: each dialog's prefab holds its
// behaviour at the root, its list with a scroller over a scroll view, its row inside it, and
// the parts its behaviour looks for by name.
#include "game/AppLogic/MainScene/SafetyNotice/NoticeScreenScripts.h"
#include "game/AppLogic/MainScene/ScoreMall/GUIVqScore.h"
#include "game/AppLogic/MainScene/WebPage/GuiWebView.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/TransformRef.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
// Walks a table of dialogs, loading each prefab and checking its behaviour, its named parts and,
// where it has a list, the scroller on it. The behaviours find their parts by name at run time, so
// a renamed object would otherwise show up only as an empty text or a dead list.
TEST_F(ResManagerTest, TheGuiBundleHoldsTheContentScreens)
{
    MonoImage* image = GameScriptImage();
    // The script classes are registered before any prefab is loaded, so that the components in the
    // prefabs have classes to resolve to and the look-ups by name below succeed.
    RegisterGUIKitClasses(image);
    AppLogic::MainScene::SafetyNotice::RegisterNoticeScreenClasses(image);
    AppLogic::MainScene::ScoreMall::RegisterScoreMallClasses(image);
    VqGUI::WebView::WebViewComponent::Register(image);
    AppLogic::MainScene::WebPage::GuiWebView::Register(image);
    std::string error;
    // Without the release there is nothing to load, so the test stops here and prints the update's
    // error.
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    const struct
    {
        const char* path;
        const char* nameSpace;
        const char* behaviour;
        // Paths relative to the prefab's root, with a slash for each level. The order matters: the
        // first entry is taken as the list unless the code below says otherwise.
        std::vector<const char*> parts;
    } cases[] = {
        {"group/gui/dlg/GUINoticeListDlg.prefab",
         "AppLogic.MainScene.SafetyNotice",
         "SafetyNoticeDlg",
         {"NoticeScroller", "NoticeScroller/NoticeContent", "EmptyHint", "SafetyNoticeItem/Title",
          "SafetyNoticeItem/Reason", "SafetyNoticeItem/Date", "SafetyNoticeItem/BgRead", "SafetyNoticeItem/BgUnread",
          "SafetyNoticeItem/SecurityIcon1", "SafetyNoticeItem/GeneralIcon2", "TitleBar/BtnReturn"}},
        {"group/gui/dlg/GUINoticeInfoDlg.prefab",
         "AppLogic.MainScene.SafetyNotice",
         "NoticeInfoDlg",
         {"Title", "SecurityPanel/Header", "SecurityPanel/Passport", "SecurityPanel/Time", "SecurityPanel/Body",
          "GeneralPanel/GeneralText", "BtnOk", "BtnAlt"}},
        {"group/gui/dlg/GUIWebDlg.prefab",
         "AppLogic.MainScene.WebPage",
         "GuiWebView",
         {"PageArea", "TitleBar/TitleText", "TitleBar/BtnReturn", "BtnClose", "ProgressBar", "OfflineHint"}},
        {"group/gui/dlg/GUIScoreMall.prefab",
         "AppLogic.MainScene.ScoreMall",
         "GUIScoreMall",
         {"ScoreText", "ListPanel/MallScroller", "ListPanel/ScoreMallItemCellView/ItemId",
          "ListPanel/ScoreMallItemCellView/Price", "DetailPanel/DetailIdText", "DetailPanel/DetailPriceText"}},
        {"group/gui/dlg/GUIMyScoreDlg.prefab",
         "AppLogic.MainScene.ScoreMall",
         "GUIVqScore",
         {"ScoreText", "BtnMall", "ScoreScroller", "ScoreInfoListItemCellView/Points"}},
    };
    MonoClass* scroller = mono_class_from_name(image, "VqGUI.Scroller", "RecyclingScroller");
    ASSERT_NE(scroller, nullptr);
    for (const auto& c : cases)
    {
        const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(c.path);
        // The asserts end the whole test, as the later checks need the asset and the class; a
        // missing part is only an expectation, so one run reports every part missing from a
        // prefab.
        ASSERT_TRUE(asset) << c.path;
        const OrvaneEngine::GameObjectRef prefab(asset.GetWrapper());
        MonoClass* klass = mono_class_from_name(image, c.nameSpace, c.behaviour);
        ASSERT_NE(klass, nullptr) << c.behaviour;
        EXPECT_TRUE(prefab.GetComponent(TypeObjectOfClass(klass))) << c.path << " holds no " << c.behaviour;
        const OrvaneEngine::TransformRef root(prefab.get_transform());
        for (const char* part : c.parts)
            EXPECT_TRUE(root.Find(part)) << c.path << ": " << part;
        // Comparing with a std::string compares the characters, not the pointers. The notice list
        // yields NoticeScroller; the notice detail and the web page, which start with Title and
        // PageArea, have no list.
        const char* list =
            c.parts[0] == std::string("Title") || c.parts[0] == std::string("PageArea") ? nullptr : c.parts[0];
        // Both points dialogs start with ScoreText, which is not their list, so the path is given
        // here. A new dialog whose first part is not its list needs a case too.
        if (std::string(c.behaviour) == "GUIScoreMall")
            list = "ListPanel/MallScroller";
        else if (std::string(c.behaviour) == "GUIVqScore")
            list = "ScoreScroller";
        if (list != nullptr)
        {
            const OrvaneEngine::TransformRef view = root.Find(list);
            ASSERT_TRUE(view) << list;
            EXPECT_TRUE(OrvaneEngine::GameObjectRef(view.get_gameObject()).GetComponent(TypeObjectOfClass(scroller)))
                << c.path << ": the list has no scroller";
        }
    }
}
} // namespace
} // namespace ResManagerTesting
