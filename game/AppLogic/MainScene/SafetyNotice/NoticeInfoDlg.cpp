/*
 * Shows one stored notice in a dialog whose parts are found and switched by name. Init takes the
 * notice's index from the opening message, marks an unread notice read in the store and fills
 * either the general or the security panel; every way out of it ends in FitBody. OnUpdate repeats
 * FitBody, so the body's layout element keeps following the text.
 */
#include "game/AppLogic/MainScene/SafetyNotice/NoticeInfoDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeItem.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeScreens.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeTexts.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Global/ServerText.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Text.h"

#include <charconv>

namespace AppLogic::MainScene::SafetyNotice
{
namespace
{
constexpr int kGeneralText = 30516;
constexpr int kTimeText = 30037;
constexpr int kBodyText = 30036;
} // namespace

void NoticeInfoDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    const ScreenParts parts(this);
    // Both buttons start hidden, so without a usable notice, or without texts for a security
    // notice, neither is shown.
    parts.Show("BtnOk", false);
    parts.Show("BtnAlt", false);
    SafetyNoticeData* store = NoticeStore();
    if (info == nullptr || info->infos.size() != 1 || store == nullptr)
    {
        FitBody();
        return;
    }
    const std::string& text = info->infos[0];
    int index = -1;
    // The whole string has to be a number: "12" asks for notice 12, while "12x" or an empty string
    // is refused. An index outside the list comes back from the store as null and ends in the same
    // early return.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    const SafetyNotice* notice =
        error == std::errc() && end == text.data() + text.size() ? store->GetSafetyNoticebByIndex(index) : nullptr;
    if (notice == nullptr)
    {
        FitBody();
        return;
    }
    // A notice already read skips this step, since ModifyStateByIndex rewrites the whole notice
    // file.
    if (notice->State == 0)
    {
        store->ModifyStateByIndex(index);
        notice = store->GetSafetyNoticebByIndex(index);
    }
    if (notice->NewNotice == 1)
    {
        parts.Show("SecurityPanel", false);
        parts.Show("GeneralPanel", true);
        parts.SetText("GeneralText",
                      ZQ::Format(ZQ::GET_STR(kGeneralText),
                                 {OrvaneEngine::FormatArgument(ServerText::Plain(notice->content.value_or("")))}));
        parts.SetText("Title", ServerText::Plain(notice->title.value_or(std::string())));
        parts.Show("BtnOk", true);
        FitBody();
        return;
    }
    parts.Show("GeneralPanel", false);
    parts.Show("SecurityPanel", true);
    parts.SetText("GeneralText", std::string());
    const std::string time = SafetyNoticeItem::TimeText(notice->TimeStamp.value_or(std::string()));
    parts.SetText("Time", ZQ::Format(ZQ::GET_STR(kTimeText), {OrvaneEngine::FormatArgument(time)}));
    if (const std::optional<SecurityNoticeTexts> texts = TextsOfSecurityNotice(*notice, true))
    {
        const std::string passport = PassportInfoMgr::TransForShow(notice->Passport.value_or(std::string()));
        parts.SetText("Title", texts->detailTitle);
        parts.SetText("Header", texts->detailHeader);
        parts.SetText("Passport", ZQ::Format(kPassportTemplate, {OrvaneEngine::FormatArgument(passport)}));
        parts.SetText("Body", ZQ::Format(ZQ::GET_STR(kBodyText), {OrvaneEngine::FormatArgument(texts->detailReason)}));
        parts.Show(texts->alternativeButton ? "BtnAlt" : "BtnOk", true);
    }
    FitBody();
}

void NoticeInfoDlg::FitBody()
{
    const ScreenParts parts(this);
    auto* body = parts.Get<OrvaneEngine::UI::Text>("Body");
    auto* layout = parts.Get<OrvaneEngine::UI::LayoutElement>("Body");
    if (body == nullptr || layout == nullptr)
        return;
    // The text's height is known only after layout, so this runs again every frame.
    const float height = body->get_preferredHeight() + kBodyMargin;
    // A text 40 high gives 100 with the margin of 60. The height is set only when it differs,
    // because most calls find it unchanged.
    if (layout->get_preferredHeight() != height)
        layout->set_preferredHeight(height);
}

void NoticeInfoDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    FitBody();
}

MonoClass* NoticeInfoDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SafetyNotice", "NoticeInfoDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<NoticeInfoDlg>();
}
} // namespace AppLogic::MainScene::SafetyNotice
