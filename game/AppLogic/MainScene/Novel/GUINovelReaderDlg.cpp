/*
 * Runs the reader screen around a paging engine. Init parses the novel id and type, builds a
 * NovelReaderPages whose hooks reach storage, network and dialogs, and hands it the stored
 * progress. Buttons and message handlers drive that engine, and ShowEngineState then copies its
 * state onto the widgets. Answers to requests come back as broadcast messages matched by novel id
 * and type, while pending flags hold back a second contents request. The table of contents is
 * served to a recycling scroller from m_ContentsRows, which needs its rows and heights ready
 * before a reload.
 */
#include "game/AppLogic/MainScene/Novel/GUINovelReaderDlg.h"

#include "game/AppLogic/MainScene/Novel/GUINovelReadContentItemCellView.h"
#include "game/AppLogic/MainScene/Novel/GuiMsgBoxNovelNetSetting.h"
#include "game/AppLogic/MainScene/Novel/GuiNovelSettingDlg.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellView.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/LayoutElement.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"
#include "game/AppLogic/MainScene/Novel/NovelReaderNavigation.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/BatteryStat.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Input.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::Novel
{
using AppLogic::Novel::CurrentNovelData;
using AppLogic::Novel::NovelSettingMgr;

namespace
{
using ContentHandler = MessageHandler<bool, uint32_t, uint16_t>;
using SettingHandler = MessageHandler<AppLogic::Novel::SettingType>;

// Reachability: 0 none, 1 carrier data, 2 local network.
constexpr int kNotReachable = 0;
constexpr int kViaCarrier = 1;

// The colour of a part that is a text or an image.
void Colour(const AppLogic::ScreenParts& parts, const char* name, const OrvaneEngine::Color& colour)
{
    // A part is tried as a text first and as an image second; a part that is missing or is neither
    // keeps its look without an error, so a layout may leave out a decoration.
    if (auto* text = parts.Get<OrvaneEngine::UI::Text>(name))
        text->set_color(colour);
    else if (auto* image = parts.Get<OrvaneEngine::UI::Image>(name))
        image->set_color(colour);
}

bool Online()
{
    return VqGUI::CommonDlg::GuiNotNetwork::Reachability() != kNotReachable;
}

uint32_t ParseNumber(const std::string& text)
{
    // Unparsable parts give 0, as a failed parse of the platform does.
    uint64_t value = 0;
    // Ten digits are the longest a 32-bit number can have, and the limit also keeps the 64-bit sum
    // from overflowing. "4294967295" is accepted, while "4294967296" passes this test and becomes
    // 0 at the range check on return.
    if (text.empty() || text.size() > 10)
        return 0;
    for (const char c : text)
    {
        // One foreign character voids the whole text instead of ending the number: "12a", "-3" and
        // " 7" all give 0.
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
}
} // namespace

std::string GUINovelReaderDlg::TutorialKey()
{
    // The account comes first, so each account on a device sees the tutorial once: account "1001"
    // gives "1001_novel_reader_tutorial".
    return CppInterface::CppInfoGetter::GetCurrHarlAccount() + kTutorialSuffix;
}

GuiNovelSettingDlg* GUINovelReaderDlg::SettingDlg() const
{
    // The stored reference can outlive the panel it points to, so a destroyed script is reported
    // as null. Callers must take null as "no panel"; Init then makes a new one.
    auto* dlg = dynamic_cast<GuiNovelSettingDlg*>(m_SettingDlg.Get());
    return dlg != nullptr && OrvaneEngine::UI::AliveScript(dlg) ? dlg : nullptr;
}

bool GUINovelReaderDlg::Active() const
{
    return OrvaneEngine::BehaviourRef(const_cast<GUINovelReaderDlg*>(this)).get_gameObject().get_activeInHierarchy();
}

void GUINovelReaderDlg::Awake()
{
    // The flag keeps the three listeners from being added twice, which would run each handler
    // twice per message. OnDestroy removes them with the same message names and bindings, so a
    // listener added here needs its counterpart there.
    if (m_Listening)
        return;
    MessageHelper::AddListener(MessageName::NovelContentRequested,
                               ContentHandler::Bind<&GUINovelReaderDlg::NovelContentReceiveHandler>(this));
    MessageHelper::AddListener(MessageName::NovelContentAnswered,
                               ContentHandler::Bind<&GUINovelReaderDlg::NovelTextReceiveHandler>(this));
    MessageHelper::AddListener(MessageName::NovelSettingChanged,
                               SettingHandler::Bind<&GUINovelReaderDlg::SettingChange>(this));
    m_Listening = true;
}

void GUINovelReaderDlg::OnDestroy()
{
    // The scroller holds this dialog as its delegate and could ask it for cells after it is gone,
    // so the link is cut first, whether or not the listeners were ever added.
    if (VqGUI::Scroller::RecyclingScroller* scroller = ContentsScroller())
        scroller->SetDelegate(nullptr);
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::NovelContentRequested,
                                  ContentHandler::Bind<&GUINovelReaderDlg::NovelContentReceiveHandler>(this));
    MessageHelper::RemoveListener(MessageName::NovelContentAnswered,
                                  ContentHandler::Bind<&GUINovelReaderDlg::NovelTextReceiveHandler>(this));
    MessageHelper::RemoveListener(MessageName::NovelSettingChanged,
                                  SettingHandler::Bind<&GUINovelReaderDlg::SettingChange>(this));
    m_Listening = false;
}

// Builds the engine with its ties to the outside as hooks. The hooks capture this and read
// m_NovelId, m_NovelType and m_Title when they run, not when they are made. That matters for
// m_Title, which Init sets only after this call. The dialog owns the engine, so the captured
// pointer stays valid as long as the engine does.
void GUINovelReaderDlg::MakePages()
{
    const ScreenParts parts(this);
    OrvaneEngine::UI::Text* page = parts.Get<OrvaneEngine::UI::Text>("PageText");
    NovelReaderPages::Hooks hooks;
    hooks.contents = [this]
    {
        AppLogic::Novel::NovelData* data = CurrentNovelData();
        return data != nullptr ? data->GetContentsByNIDandType(m_NovelId, m_NovelType) : nullptr;
    };
    hooks.chapterText =
        [this](const AppLogic::Novel::NovelContentChapterListUnit& chapter) -> std::optional<std::string>
    {
        AppLogic::Novel::NovelData* data = CurrentNovelData();
        if (data == nullptr)
            return std::nullopt;
        const std::string text = data->LoadLocalContentText(m_NovelId, m_NovelType, chapter.chapterKey);
        // An empty stored text counts as no text at all, so the engine gets nullopt and not a
        // chapter without pages.
        if (text.empty())
            return std::nullopt;
        return text;
    };
    hooks.saveProgress = [this](AppLogic::Novel::NovelProgressData& progress)
    {
        if (AppLogic::Novel::NovelData* data = CurrentNovelData())
            data->SaveProgressData(m_NovelId, m_NovelType, progress);
    };
    hooks.markRead = [this]
    {
        AppLogic::Novel::NovelData* data = CurrentNovelData();
        const AppLogic::Novel::NovelTitlePtr title = data ? data->GetNovelTitle(m_NovelId, m_NovelType) : nullptr;
        // A title already marked as local and no longer new needs no change, which spares a
        // rewrite of the title file each time the engine calls the hook. A title with hasLocal
        // false, or with isNew still true, goes on and is written.
        if (title == nullptr || (title->hasLocal && !title->isNew))
            return;
        title->hasLocal = true;
        title->isNew = false;
        data->WriteTitleDataToFile();
    };
    hooks.online = &Online;
    hooks.mustAskWifi = []
    {
        // The question is needed only when both hold: the device is on carrier data and the user
        // allows downloads on the local network only. With no connection at all this is false, and
        // the online hook covers that case.
        return VqGUI::CommonDlg::GuiNotNetwork::Reachability() == kViaCarrier &&
               Singleton<NovelSettingMgr>::Get()->get_DownLoadWifiOnly();
    };
    hooks.askWifi = [this](const std::function<void(bool)>&)
    {
        // The answer goes to the reading engine the dialog holds then: the dialog may be gone,
        // or opened again on another novel with an engine of its own, by the time it comes.
        const ScriptRef<MonoObject> self(this);
        // The ids are copied when the question is asked, because the members may name another
        // novel by the time of the answer. The comparison in the callback then drops an answer
        // that belongs to the earlier novel.
        const uint32_t novelId = m_NovelId;
        const uint16_t novelType = m_NovelType;
        GuiMsgBoxNovelNetSetting::Show(
            [self, novelId, novelType](VqGUI::CommonDlg::EnumCommonDlgResult result)
            {
                auto* dialog = dynamic_cast<GUINovelReaderDlg*>(self.Get());
                if (dialog == nullptr || !OrvaneEngine::UI::AliveScript(dialog) || !dialog->m_Pages ||
                    dialog->m_NovelId != novelId || dialog->m_NovelType != novelType)
                    return;
                dialog->m_Pages->NetSetingMsgBoxHandler(result == VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
                dialog->ShowEngineState();
            });
    };
    hooks.fetchText = [this](uint32_t contentId, uint32_t chapterId)
    {
        if (AppLogic::Novel::NovelRequestManager* requests = AppLogic::Novel::NovelRequestManager::InstanceIfExists())
            requests->RequestNovelTextData(m_Title, contentId, chapterId);
    };
    hooks.tip = [](int id) { VqGUI::CommonDlg::GuiCommonDlg::ShowTip(ZQ::GET_STR(id), 2.0f); };
    hooks.text = [](int id) { return ZQ::GET_STR(id); };
    hooks.showWait = [](int id)
    { VqGUI::CommonDlg::GuiCommonDlg::ShowWait(id, 0, nullptr, kWaitSeconds, kWaitTextSeconds); };
    hooks.showMenu = [this](bool shown) { shown ? ShowMenuPanel() : HideMenuPanel(); };
    // The text height goes into both measuring hooks here, so Init has to measure the text area
    // before it calls MakePages. Without a page text widget the two hooks stay unset.
    if (page != nullptr)
    {
        hooks.fits = TextWidgetFits(*page, m_TextAreaHeight);
        hooks.guess = TextWidgetPageEnd(*page, m_TextAreaHeight);
    }
    m_Pages = std::make_unique<NovelReaderPages>(std::move(hooks));
}

// Prepares the dialog for a novel and may run again on the same dialog, so it first clears what
// the last opening left on the widgets. The order matters: the area is measured before the engine
// is made, settings are applied before pages are laid out, and title and progress are set before
// ReflashInfoFromLocal. A null or empty info keeps the ids already held, which start as novel 1,
// type 0.
void GUINovelReaderDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    const ScreenParts parts(this);
    if (info != nullptr && !info->infos.empty())
    {
        const std::string& first = info->infos[0];
        // "12,3" gives novel 12, type 3. "12" has no comma, so the whole text is the id and the
        // type is 0. "12,70000" is held at type 65535 and does not wrap around to 4464.
        const size_t comma = first.find(',');
        m_NovelId = ParseNumber(first.substr(0, comma));
        m_NovelType = comma == std::string::npos
                          ? 0
                          : static_cast<uint16_t>(std::min<uint32_t>(ParseNumber(first.substr(comma + 1)), UINT16_MAX));
    }
    LoadContentPrefab();
    parts.Show("ContentsPanel", false);
    m_ContentsRows.clear();
    parts.Show("EndNotice", false);
    parts.Show("MoreToComeNotice", false);
    parts.SetText("PageText", std::string());
    ShowMenuPanel();

    // The area is measured until it gives a usable size and then kept for later openings. A size
    // of 1 or less counts as not measured yet.
    if (m_TextAreaWidth <= 1.0f || m_TextAreaHeight <= 1.0f)
    {
        const OrvaneEngine::GameObjectRef page = parts.Object("PageText");
        if (page)
        {
            const OrvaneEngine::Vector2 size =
                OrvaneEngine::RectTransformRef::From(page.get_transform()).get_rect().get_size();
            m_TextAreaWidth = size.x;
            m_TextAreaHeight = size.y;
        }
    }
    // The new engine takes over the flags of the one it replaces, so a request still under way is
    // remembered and not sent a second time. The flags have to be read before MakePages, which
    // destroys the old engine.
    const bool contentsPending = m_Pages && m_Pages->ContentsPending();
    const bool textPending = m_Pages && m_Pages->TextPending();
    MakePages();
    m_Pages->SetContentsPending(contentsPending);
    m_Pages->SetTextPending(textPending);
    GuiNovelSettingDlg* settingDlg = SettingDlg();
    if (settingDlg == nullptr)
    {
        settingDlg =
            GuiNovelSettingDlg::AddDlg(OrvaneEngine::TransformRef(OrvaneEngine::BehaviourRef(this).get_transform()));
        if (settingDlg != nullptr)
        {
            m_SettingDlg = ScriptRef<MonoObject>(settingDlg);
            OrvaneEngine::BehaviourRef(settingDlg).get_gameObject().SetActive(false);
        }
    }
    // Without a stored file the panel's first theme and size are the reader's: the settings'
    // own initial values are no reading colours.
    if (!Singleton<NovelSettingMgr>::Get()->LoadFromFile() && settingDlg != nullptr)
        settingDlg->SetDefaultValue();
    // Applies colours and font size to the widgets before the calls below lay out a page, since
    // page breaks depend on the size the text is shown in.
    SettingChange(AppLogic::Novel::SettingType::All);

    AppLogic::Novel::NovelData* data = CurrentNovelData();
    m_Title = data != nullptr ? data->GetNovelTitle(m_NovelId, m_NovelType) : nullptr;
    if (m_Title != nullptr)
    {
        SetTitle(m_Title->name);
        m_Pages->SetTitleSerialState(m_Title->serialState);
    }
    m_Pages->SetProgress(data != nullptr ? data->LoadProgressData(m_NovelId, m_NovelType) : std::nullopt);
    ShowTeachPanle();

    // With contents on the device the reader opens at once from the local copy, and the request
    // only looks for news. Otherwise nothing can be shown yet, and the rest is left to
    // NovelContentReceiveHandler.
    if (data != nullptr && data->GetContentsByNIDandType(m_NovelId, m_NovelType) != nullptr)
    {
        if (!m_Pages->ContentsPending())
        {
            // The flag goes up before the request because PostContentRequest, when offline,
            // broadcasts the answer itself, and the handler of that answer takes the flag down.
            // Raised afterwards, it could stay up and hold back later requests.
            m_Pages->SetContentsPending(true);
            PostContentRequest();
        }
        SetContents();
        m_Pages->ReflashInfoFromLocal();
        ShowEngineState();
        return;
    }
    if (m_Pages->ContentsPending())
        return;
    m_Pages->SetContentsPending(true);
    VqGUI::CommonDlg::GuiCommonDlg::ShowWait(kContentsWaitText, 0, nullptr, kWaitSeconds, kWaitTextSeconds);
    PostContentRequest();
}

void GUINovelReaderDlg::PostContentRequest()
{
    if (!Online())
    {
        VqGUI::CommonDlg::GuiCommonDlg::ShowTip(ZQ::GET_STR(kOfflineContentsTip), 2.0f);
        // The failure is sent as the same message that reports a finished contents request, so the
        // handler clears the pending flag and closes the wait by its usual path.
        MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, false, m_NovelId,
                                                           m_NovelType);
    }
    if (AppLogic::Novel::NovelRequestManager* requests = AppLogic::Novel::NovelRequestManager::InstanceIfExists())
        if (m_Title != nullptr)
            requests->CheckContentsUpdate(m_Title);
}

void GUINovelReaderDlg::SetTitle(const std::string& name)
{
    // Text and font size come as a pair from CutReaderTitle and are set together on both labels,
    // so the page and the menu show the same shortened title.
    const ReaderTitleText title = CutReaderTitle(name);
    const ScreenParts parts(this);
    for (const char* part : {"TitleText", "MenuTitleText"})
        if (OrvaneEngine::UI::Text* text = parts.Get<OrvaneEngine::UI::Text>(part))
        {
            text->set_text(title.text);
            text->set_fontSize(title.fontSize);
        }
}

// Serves both a change message for one setting and Init, which passes All to apply everything. A
// kind not tested here changes nothing.
void GUINovelReaderDlg::SettingChange(AppLogic::Novel::SettingType kind)
{
    using AppLogic::Novel::SettingType;
    const bool all = kind == SettingType::All;
    const NovelSettingMgr& settings = *Singleton<NovelSettingMgr>::Get();
    const ScreenParts parts(this);
    if (all || kind == SettingType::ThemeAndFontColor)
    {
        const OrvaneEngine::Color background = settings.get_ThemeColor();
        const OrvaneEngine::Color font = settings.get_FontColor();
        // Only the alpha differs from the font colour: a font of (0.2, 0.2, 0.2, 1) gives a status
        // colour of (0.2, 0.2, 0.2, 0.588).
        const OrvaneEngine::Color status(font.r, font.g, font.b, kStatusAlpha);
        for (const char* part : {"Background", "MenuBackground"})
            Colour(parts, part, background);
        for (const char* part : {"PageText", "MenuTitleText"})
            Colour(parts, part, font);
        for (const char* part : {"ProgressText", "StatusGraphic"})
            Colour(parts, part, status);
        // The battery colours its box and its level bar alike.
        if (auto* battery = parts.Get<VqGUI::GUICtrl::BatteryStat>("Battery"))
            battery->SetColor(status);
        else
            Colour(parts, "Battery", status);
    }
    if (all || kind == SettingType::FontSize)
    {
        if (auto* page = parts.Get<OrvaneEngine::UI::Text>("PageText"))
            page->set_fontSize(settings.get_FontSize());
        // The widget gets its new size first, because the engine's hooks measure with that widget.
        // An engine that is not ready has no page to lay out again, so then only the widget
        // changes.
        if (m_Pages && m_Pages->Ready())
        {
            // The page's first character stays: the layout runs around the stored position.
            m_Pages->GenCurrPageInfo();
            m_Pages->ShowCurrProgressText();
            ShowEngineState();
        }
    }
}

void GUINovelReaderDlg::ShowTeachPanle()
{
    // Only the presence of the key counts, not its value; closing the tutorial stores 1 under it,
    // and the panel stays hidden from then on.
    ScreenParts(this).Show("TutorialPanel", !OrvaneEngine::PlayerPrefs::HasKey(TutorialKey()));
}

void GUINovelReaderDlg::BtnHideTeachPanelClick()
{
    ScreenParts(this).Show("TutorialPanel", false);
    OrvaneEngine::PlayerPrefs::SetInt(TutorialKey(), 1);
}

// The engine does not write to these widgets itself, so code that moves it must call this
// afterwards or the old page stays on screen. The two notices exclude each other: "end" shows one,
// "more" the other, and any other value hides both.
void GUINovelReaderDlg::ShowEngineState()
{
    if (!m_Pages)
        return;
    const ScreenParts parts(this);
    parts.SetText("PageText", m_Pages->PageText());
    parts.SetText("ProgressText", m_Pages->ProgressText());
    parts.Show("EndNotice", m_Pages->EndNotice() == "end");
    parts.Show("MoreToComeNotice", m_Pages->EndNotice() == "more");
}

void GUINovelReaderDlg::NovelContentReceiveHandler(bool, uint32_t novelId, uint16_t novelType)
{
    // The message is broadcast for whichever novel was asked for, so answers for another one are
    // ignored, as are answers that come before Init has made an engine.
    if (novelId != m_NovelId || novelType != m_NovelType || !m_Pages)
        return;
    // The flag is cleared before the visibility test: a hidden dialog must also forget the
    // request, or the next Init would take it for still running and send none. The success value
    // is not looked at, since a failed refresh still leaves the local contents to show.
    m_Pages->SetContentsPending(false);
    if (!Active())
        return;
    VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);
    LogModule::LogDebug("GUINovelReaderDlg: contents of {0} type {1}", novelId, novelType);
    SetContents();
    m_Pages->ReflashInfoFromLocal();
    ShowEngineState();
}

void GUINovelReaderDlg::NovelTextReceiveHandler(bool ok, uint32_t novelId, uint16_t novelType)
{
    if (novelId != m_NovelId || novelType != m_NovelType || !m_Pages)
        return;
    // The wait is closed before the visibility test, so it does not stay over another screen when
    // the reader was hidden in the meantime. Success or failure is passed on for the engine to
    // handle.
    VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);
    if (!Active())
        return;
    LogModule::LogDebug("GUINovelReaderDlg: chapter text of {0} type {1}", novelId, novelType);
    m_Pages->NovelTextReceived(ok);
    ShowEngineState();
}

void GUINovelReaderDlg::BtnPrevPageClick()
{
    if (m_Pages)
        m_Pages->BtnPrevPageClick();
    ShowEngineState();
}

void GUINovelReaderDlg::BtnNextPageClick()
{
    if (m_Pages)
        m_Pages->BtnNextPageClick();
    ShowEngineState();
}

void GUINovelReaderDlg::BtnPrevChapterClick()
{
    if (m_Pages)
        m_Pages->BtnPrevChapterClick();
    ShowEngineState();
}

void GUINovelReaderDlg::BtnNextChapterClick()
{
    if (m_Pages)
        m_Pages->BtnNextChapterClick();
    ShowEngineState();
}

namespace
{
VqGUI::GUICtrl::CtrlCollapsableCellView* VolumeView(const ScriptRef<MonoObject>& stored)
{
    // A destroyed row script reads as null, which makes LoadContentPrefab look the template up
    // again.
    auto* view = dynamic_cast<VqGUI::GUICtrl::CtrlCollapsableCellView*>(stored.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

GUINovelReadContentItemCellView* ChapterView(const ScriptRef<MonoObject>& stored)
{
    auto* view = dynamic_cast<GUINovelReadContentItemCellView*>(stored.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

// A volume row's collapsible item is found by its parts' names; copies of the template are bound
// again, as the binding is not part of what a copy takes along.
void BindVolumeRow(VqGUI::GUICtrl::CtrlCollapsableCellView& view)
{
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::BehaviourRef(&view).get_gameObject();
    auto* item = object.GetComponent<VqGUI::GUICtrl::CtrlCollapsableCellItem>().GetWrapper();
    if (item == nullptr)
        return;
    const AppLogic::ScreenParts parts(&view);
    const OrvaneEngine::GameObjectRef body = parts.Object("VolumeBody");
    item->SetParts(
        parts.Get<OrvaneEngine::UI::Text>("VolumeTitle"), parts.Get<OrvaneEngine::UI::LayoutElement>("VolumeHeader"),
        parts.Get<OrvaneEngine::UI::LayoutElement>("VolumeBody"), body ? body.get_transform().GetWrapper() : nullptr);
    view.SetItem(item);
}
} // namespace

// Finds the two row templates under the dialog and hides them, so only their copies appear in the
// list. Templates still alive are kept, which makes the call harmless on later openings. Without
// the volume row GetCellView returns no cells.
void GUINovelReaderDlg::LoadContentPrefab()
{
    const ScreenParts parts(this);
    if (!VolumeView(m_VolumeRowTemplate))
        if (const OrvaneEngine::GameObjectRef row = parts.Object(kVolumeRowPart))
        {
            if (auto* view = row.GetComponent<VqGUI::GUICtrl::CtrlCollapsableCellView>().GetWrapper())
            {
                BindVolumeRow(*view);
                m_VolumeRowTemplate = ScriptRef<MonoObject>(view);
            }
            row.SetActive(false);
        }
    if (!ChapterView(m_ChapterRowTemplate))
        if (const OrvaneEngine::GameObjectRef row = parts.Object(kChapterRowPart))
        {
            m_ChapterRowTemplate =
                ScriptRef<MonoObject>(row.GetComponent<GUINovelReadContentItemCellView>().GetWrapper());
            row.SetActive(false);
        }
    if (!VolumeView(m_VolumeRowTemplate) || !ChapterView(m_ChapterRowTemplate))
        LogModule::Warn("GUINovelReaderDlg: the contents list lacks its volume or chapter row");
}

VqGUI::Scroller::RecyclingScroller* GUINovelReaderDlg::ContentsScroller() const
{
    return ScreenParts(const_cast<GUINovelReaderDlg*>(this))
        .Get<VqGUI::Scroller::RecyclingScroller>("ContentsScroller");
}

// Rebuilds the rows from the stored contents; with none stored the list is left empty. Row heights
// are not final here: ReflashContentUiListInfo has to run before the scroller reloads.
void GUINovelReaderDlg::SetContents()
{
    m_ContentsRows.clear();
    AppLogic::Novel::NovelData* data = CurrentNovelData();
    const AppLogic::Novel::NovelContents* contents =
        data != nullptr ? data->GetContentsByNIDandType(m_NovelId, m_NovelType) : nullptr;
    if (contents != nullptr)
        m_ContentsRows = MakeContentRows(*contents, m_NovelId, m_NovelType);
    if (VqGUI::Scroller::RecyclingScroller* scroller = ContentsScroller())
        scroller->SetDelegate(this);
}

void GUINovelReaderDlg::ReflashContentUiListInfo()
{
    std::optional<float> volumeHeight;
    std::optional<float> chapterHeight;
    const VqGUI::GUICtrl::CtrlCollapsableCellView* volume = VolumeView(m_VolumeRowTemplate);
    const GUINovelReadContentItemCellView* chapter = ChapterView(m_ChapterRowTemplate);
    // Both heights are given or neither: if one template is missing, ReflashContentRows gets two
    // empty values and no half-measured pair.
    if (volume != nullptr && chapter != nullptr)
    {
        volumeHeight = volume->GetHeightWhenCollapse();
        chapterHeight = chapter->GetItemHeight();
    }
    ReflashContentRows(m_ContentsRows, m_Pages ? m_Pages->Progress() : std::nullopt, volumeHeight, chapterHeight);
}

void GUINovelReaderDlg::ShowMenuPanel()
{
    ScreenParts(this).Show("MenuPanel", true);
    PlatFormFunc::HideStatusBar(false);
}

void GUINovelReaderDlg::HideMenuPanel()
{
    ScreenParts(this).Show("MenuPanel", false);
    PlatFormFunc::HideStatusBar(true);
    // The settings panel is opened from the menu, so it closes along with it.
    if (GuiNovelSettingDlg* settingDlg = SettingDlg())
        settingDlg->BtnCloseClick();
}

void GUINovelReaderDlg::BtnHideMenuClikc()
{
    if (GuiNovelSettingDlg* settingDlg = SettingDlg())
    {
        const OrvaneEngine::GameObjectRef object = OrvaneEngine::BehaviourRef(settingDlg).get_gameObject();
        const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(object.get_transform());
        const OrvaneEngine::Vector3 mouse = OrvaneEngine::Input::get_mousePosition();
        // A tap inside the open settings panel also arrives here, and returning keeps the menu and
        // panel up while the user works in it. A hidden panel does not block the tap, even if the
        // point lies within its rectangle.
        if (object.get_activeInHierarchy() && rect &&
            OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect,
                                                                             OrvaneEngine::Vector2(mouse.x, mouse.y)))
            return;
    }
    HideMenuPanel();
}

void GUINovelReaderDlg::ShowContentsListPanel()
{
    ScreenParts(this).Show("ContentsPanel", true);
    if (m_ContentsRows.empty())
        SetContents();
    // Heights are refreshed before ReloadData, as the scroller then asks GetCellViewSize, which
    // returns the height stored in each row.
    ReflashContentUiListInfo();
    if (VqGUI::Scroller::RecyclingScroller* scroller = ContentsScroller())
    {
        scroller->SetDelegate(this);
        scroller->ReloadData();
    }
}

void GUINovelReaderDlg::HideContentsListPanel()
{
    ScreenParts(this).Show("ContentsPanel", false);
}

void GUINovelReaderDlg::BtnHideContentsListPanel()
{
    const ScreenParts parts(this);
    const OrvaneEngine::GameObjectRef overlay = parts.Object("ContentsPanel");
    const OrvaneEngine::GameObjectRef area = parts.Object("ContentsArea");
    if (overlay && area)
    {
        const VqGUI::GUICtrl::PointerInput& pointer = VqGUI::GUICtrl::Pointer();
        const bool ended =
            pointer.MouseUp() || (pointer.TouchCount() > 0 && pointer.Touch0Ended() && overlay.get_activeInHierarchy());
        // Only a press that ended inside ContentsArea keeps the list open. Any other call closes
        // it, including one where a part is missing or no press has just ended.
        if (ended)
        {
            const OrvaneEngine::RectTransformRef rect(area.get_transform());
            if (OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, pointer.Position()))
                return;
        }
    }
    HideContentsListPanel();
}

void GUINovelReaderDlg::ContentItemClick(
    const std::shared_ptr<VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData>& item)
{
    const auto* chapter = dynamic_cast<const NovelReadChapterUIData*>(item.get());
    if (chapter == nullptr || !m_Pages)
        return;
    // The menu is hidden before the chapter loads, so a menu the engine asks for through its
    // showMenu hook during the load stays visible.
    HideMenuPanel();
    m_Pages->LoadChapter(chapter->contentId, chapter->chapterId);
    ShowEngineState();
    HideContentsListPanel();
}

int GUINovelReaderDlg::GetNumberOfCells(VqGUI::Scroller::RecyclingScroller&)
{
    return static_cast<int>(m_ContentsRows.size());
}

float GUINovelReaderDlg::GetCellViewSize(VqGUI::Scroller::RecyclingScroller&, int dataIndex)
{
    if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= m_ContentsRows.size())
        return kContentsRowFallbackHeight;
    return m_ContentsRows[static_cast<size_t>(dataIndex)]->height;
}

VqGUI::Scroller::ScrollerCellView* GUINovelReaderDlg::GetCellView(VqGUI::Scroller::RecyclingScroller& scroller,
                                                                  int dataIndex, int)
{
    VqGUI::GUICtrl::CtrlCollapsableCellView* templ = VolumeView(m_VolumeRowTemplate);
    if (templ == nullptr || dataIndex < 0 || static_cast<size_t>(dataIndex) >= m_ContentsRows.size())
        return nullptr;
    auto* view = dynamic_cast<VqGUI::GUICtrl::CtrlCollapsableCellView*>(scroller.GetCellView(templ));
    if (view == nullptr)
        return nullptr;
    BindVolumeRow(*view);
    const std::shared_ptr<NovelReadContentUIData>& row = m_ContentsRows[static_cast<size_t>(dataIndex)];
    // The chapter list is passed as a pointer into the row, so it is valid only as long as that
    // row lives; SetContents drops the dialog's hold on the old rows when it rebuilds them. The
    // font colour is read on each call, so cells made after a theme change get the new one.
    view->SetData(&scroller, row, Singleton<NovelSettingMgr>::Get()->get_FontColor(), &row->chapters,
                  ChapterView(m_ChapterRowTemplate),
                  [this](const std::shared_ptr<VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData>& item)
                  { ContentItemClick(item); });
    return view;
}

// Clears the update mark when the reader is left, but only once IsAllFileDownLoad confirms the
// whole novel is on the device. Until then the mark stays for the next visit.
void GUINovelReaderDlg::Leave()
{
    AppLogic::Novel::NovelData* data = CurrentNovelData();
    const AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::InstanceIfExists();
    if (m_Title == nullptr || !m_Title->hasUpdate || data == nullptr || downloads == nullptr ||
        !downloads->IsAllFileDownLoad(m_NovelId, m_NovelType))
        return;
    m_Title->hasUpdate = false;
    // The title is looked up again because the store may by now hold another object than the one
    // taken in Init. Both are cleared before the file is written, so the two agree.
    if (const AppLogic::Novel::NovelTitlePtr stored = data->GetNovelTitle(m_NovelId, m_NovelType))
        stored->hasUpdate = false;
    data->WriteTitleDataToFile();
}

void GUINovelReaderDlg::BtnReturnClick()
{
    // Leaving the reader gives back the status bar and the screen's own brightness, stored when
    // the novel list opened it; the settings keep the reader's.
    PlatFormFunc::HideStatusBar(false);
    if (GuiNovelSettingDlg* settingDlg = SettingDlg())
        if (auto* slider = dynamic_cast<VqGUI::GUICtrl::BrightnessSlider*>(settingDlg->brightnessSlider.Get()))
            slider->RestoreOriginalValue();
    if (m_Pages)
    {
        // The engine outlives the closing of the dialog, and the next Init copies its flags. Left
        // up, they would make that opening wait for an answer to a request it never sent.
        m_Pages->SetContentsPending(false);
        m_Pages->SetTextPending(false);
    }
    GUIBaseWindow::BtnReturnClick();
}

void GUINovelReaderDlg::BtnShowSettingDlg()
{
    GuiNovelSettingDlg* settingDlg = SettingDlg();
    if (settingDlg == nullptr)
        return;
    const OrvaneEngine::GameObjectRef panel = OrvaneEngine::BehaviourRef(settingDlg).get_gameObject();
    panel.SetActive(!panel.get_activeSelf());
}

MonoClass* GUINovelReaderDlg::Register(MonoImage* image)
{
    // The names in quotes are what the managed side looks methods up by, so they must stay as they
    // are even if a C++ method is renamed. A new button handler has to be added here before it can
    // be reached by name.
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GUINovelReaderDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUINovelReaderDlg>()
        .Method<&GUINovelReaderDlg::Awake>("Awake")
        .Method<&GUINovelReaderDlg::OnDestroy>("OnDestroy")
        .Method<&GUINovelReaderDlg::BtnHideTeachPanelClick>("BtnHideTeachPanelClick")
        .Method<&GUINovelReaderDlg::BtnPrevPageClick>("BtnPrevPageClick")
        .Method<&GUINovelReaderDlg::BtnNextPageClick>("BtnNextPageClick")
        .Method<&GUINovelReaderDlg::BtnPrevChapterClick>("BtnPrevChapterClick")
        .Method<&GUINovelReaderDlg::BtnNextChapterClick>("BtnNextChapterClick")
        .Method<&GUINovelReaderDlg::ShowMenuPanel>("ShowMenuPanel")
        .Method<&GUINovelReaderDlg::BtnHideMenuClikc>("BtnHideMenuClikc")
        .Method<&GUINovelReaderDlg::BtnShowSettingDlg>("BtnShowSettingDlg")
        .Method<&GUINovelReaderDlg::ShowContentsListPanel>("ShowContentsListPanel")
        .Method<&GUINovelReaderDlg::BtnHideContentsListPanel>("BtnHideContentsListPanel");
}
} // namespace AppLogic::MainScene::Novel
