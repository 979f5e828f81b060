#include "game/AppLogic/MainScene/Novel/GUINovelItemCellView.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Utilities/AtomicFileStore.h"
#include "game/AppLogic/MainScene/Novel/GuiMsgBoxNovelNetSetting.h"
#include "game/AppLogic/MainScene/Novel/NovelListLayout.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "scripting-api/Application.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace AppLogic::MainScene::Novel
{
namespace
{
using CellFinishHandler = MessageHandler<uint32_t, uint16_t>;

constexpr int kCellViaCarrier = 1;
// A cover file larger than this is not a cover: it is not read.
constexpr std::uintmax_t kCellMaxCoverBytes = 8u * 1024u * 1024u;
const OrvaneEngine::Color kCellClearFrame(0.0f, 0.0f, 0.0f, 0.0f);
// (0, 0, 0, 100) clamped: opaque black.
const OrvaneEngine::Color kCellFrame(0.0f, 0.0f, 0.0f, 1.0f);

TestHook<std::function<std::string()>>& CoverImageUrlOverride()
{
    static TestHook<std::function<std::string()>> url;
    return url;
}

std::string CoverImageUrl()
{
    if (CoverImageUrlOverride())
        return CoverImageUrlOverride()();
    if (AppLogic::Novel::NovelRequestManager* requests = AppLogic::Novel::NovelRequestManager::InstanceIfExists())
        return requests->NovelImgUrl();
    return std::string();
}

// The file address of a cover file: a plain name in the cover folder, so nothing needs escaping
// beyond what the folder's own path holds.
std::string CoverFileUrl(const std::string& path)
{
    return "file://" + path;
}
} // namespace

void GUINovelItemCellView::SetImageUrlForTests(std::function<std::string()> url)
{
    CoverImageUrlOverride() = std::move(url);
}

void GUINovelItemCellView::Awake()
{
    if (m_Listening)
        return;
    MessageHelper::AddListener(MessageName::NovelDownloadFinished,
                               CellFinishHandler::Bind<&GUINovelItemCellView::NovelDownFinish>(this));
    m_Listening = true;
}

void GUINovelItemCellView::DropLoad()
{
    if (!m_Download)
        return;
    m_Download->Dispose();
    m_Download = ScriptRef<OrvaneEngine::WWW>();
}

void GUINovelItemCellView::OnDestroy()
{
    DropLoad();
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::NovelDownloadFinished,
                                  CellFinishHandler::Bind<&GUINovelItemCellView::NovelDownFinish>(this));
    m_Listening = false;
}

bool GUINovelItemCellView::HasCover() const
{
    const ScreenParts parts(const_cast<GUINovelItemCellView*>(this));
    const OrvaneEngine::GameObjectRef cover = parts.Object("Cover");
    auto* image = parts.Get<OrvaneEngine::UI::Image>("Cover");
    return cover && cover.get_activeSelf() && image != nullptr && m_Sprite.Get() != nullptr &&
           image->get_sprite() == m_Sprite.Get();
}

void GUINovelItemCellView::SetData(const AppLogic::Novel::NovelTitlePtr& title, bool wide)
{
    m_Title = title;
    const ScreenParts parts(this);
    const float size = wide ? 250.0f : 360.0f;
    const OrvaneEngine::RectTransformRef rect =
        OrvaneEngine::RectTransformRef::From(OrvaneEngine::BehaviourRef(this).get_transform());
    if (rect)
        rect.set_sizeDelta(OrvaneEngine::Vector2(size, size));
    if (title == nullptr)
    {
        SetNullItem();
        return;
    }
    if (auto* frame = parts.Get<OrvaneEngine::UI::Image>("Frame"))
        frame->set_color(kCellFrame);
    for (const char* part : {"Name", "Subtitle"})
        parts.Show(part, true);
    parts.Show("Type1", title->novelType == 1);
    parts.Show("Type2", title->novelType == 2);
    parts.SetText("Name", title->name);
    parts.SetText("Subtitle", title->subtitle);
    const std::string path = NovelCoverPath(OrvaneEngine::Application::get_persistentDataPath(), title->coverFile);
    if (path.empty())
    {
        // Not a plain file name: the default cover, nothing read, fetched or written.
        m_CoverPath.clear();
        ShowDefaultCover();
    }
    else if (path != m_CoverPath)
    {
        m_CoverPath = path;
        ShowDefaultCover();
        LoadImg(path);
    }
    SetDownloadCtrl();
    parts.Show("Badge", title->badge == 1);
    parts.Show("NewMark", title->isNew);
    if (auto* progress = parts.Get<OrvaneEngine::UI::Text>("ProgressText"))
        progress->set_fontSize(wide ? 32 : 24);
}

void GUINovelItemCellView::SetNullItem()
{
    const ScreenParts parts(this);
    if (auto* frame = parts.Get<OrvaneEngine::UI::Image>("Frame"))
        frame->set_color(kCellClearFrame);
    for (const char* part : {"Cover", "DefaultCover", "Name", "Subtitle", "Type1", "Type2", "Progress", "BtnDown",
                             "BtnStop", "Badge", "NewMark"})
        parts.Show(part, false);
}

void GUINovelItemCellView::ShowDefaultCover()
{
    const ScreenParts parts(this);
    parts.Show("Cover", false);
    parts.Show("DefaultCover", true);
}

bool GUINovelItemCellView::ShowCover(const std::vector<uint8_t>& bytes)
{
    auto* cover = ScreenParts(this).Get<OrvaneEngine::UI::Image>("Cover");
    if (cover == nullptr)
        return false;
    if (!m_Texture)
        m_Texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
    if (!m_Texture->LoadImage(bytes))
    {
        LogModule::Warn("GUINovelItemCellView: the cover of {0} bytes does not decode", bytes.size());
        return false;
    }
    // Over the whole picture, pivoted in its middle.
    const OrvaneEngine::Rect whole(0.0f, 0.0f, static_cast<float>(m_Texture->get_width()),
                                   static_cast<float>(m_Texture->get_height()));
    m_Sprite = OrvaneEngine::Sprite::Create(m_Texture.Get(), whole, OrvaneEngine::Vector2(0.5f, 0.5f));
    if (!m_Sprite)
        return false;
    cover->set_sprite(m_Sprite.Get());
    const ScreenParts parts(this);
    parts.Show("Cover", true);
    parts.Show("DefaultCover", false);
    return true;
}

void GUINovelItemCellView::LoadImg(const std::string& path)
{
    if (m_Title == nullptr)
        return;
    DropLoad();
    m_Stall = CoverStallTimer();
    m_FetchPath = path;
    std::error_code error;
    if (std::filesystem::exists(path, error))
    {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error || size == 0 || size > kCellMaxCoverBytes)
        {
            LogModule::Warn("GUINovelItemCellView: the cover {0} is not read ({1} bytes)", path,
                            error ? std::uintmax_t(0) : size);
            return;
        }
        m_LoadingFile = true;
        m_Download = Scripting::New<OrvaneEngine::WWW>(CoverFileUrl(path));
        return;
    }
    const std::string url = NovelCoverUrl(CoverImageUrl(), m_Title->coverFile);
    if (url.empty() || CoverImageUrl().empty())
        return;
    m_LoadingFile = false;
    m_Download = Scripting::New<OrvaneEngine::WWW>(url);
}

void GUINovelItemCellView::Update()
{
    if (m_Download && m_Download->get_isDone())
        FinishLoad();
    else if (m_Download && !m_LoadingFile)
    {
        const auto received = static_cast<size_t>(std::max(0, m_Download->get_bytesDownloaded()));
        const std::optional<std::string> error = m_Download->get_error();
        std::string failure;
        if (error && !error->empty())
            failure = *error;
        else if (m_Stall.Stalled(received, OrvaneEngine::Time::get_deltaTime()))
            failure = "no data for " + std::to_string(static_cast<int>(kCoverStallSeconds)) + " s";
        else if (received > kCellMaxCoverBytes)
            failure = "the cover is larger than " + std::to_string(kCellMaxCoverBytes) + " bytes";
        if (!failure.empty())
        {
            LogModule::Warn("GUINovelItemCellView: the cover was not fetched: {0}", failure);
            DropLoad();
        }
        else
            LogModule::LogDebug("GUINovelItemCellView: cover at {0}%",
                                static_cast<int>(m_Download->get_progress() * 100.0f));
    }
    if (m_Title == nullptr)
        return;
    const AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::InstanceIfExists();
    if (downloads != nullptr && downloads->IsDowning(m_Title->novelId, m_Title->novelType))
    {
        const float fill = downloads->GetDoingPercent(m_Title->novelId, m_Title->novelType);
        const ScreenParts parts(this);
        if (auto* image = parts.Get<OrvaneEngine::UI::Image>("ProgressFill"))
            image->set_fillAmount(fill);
        parts.SetText("ProgressText", DownloadPercentText(fill));
    }
}

void GUINovelItemCellView::FinishLoad()
{
    ScriptRef<OrvaneEngine::WWW> download = std::move(m_Download);
    m_Download = ScriptRef<OrvaneEngine::WWW>();
    const bool fromFile = m_LoadingFile;
    const std::optional<std::string> error = download->get_error();
    if (error && !error->empty())
    {
        if (fromFile)
            LogModule::Warn("GUINovelItemCellView: the cover {0} was not read: {1}", m_FetchPath, *error);
        else
            LogModule::Warn("GUINovelItemCellView: the cover was not fetched: {0}", *error);
        download->Dispose();
        return;
    }
    const std::optional<OrvaneEngine::WWW::Bytes> bytes = download->get_bytes();
    download->Dispose();
    // A cell reused for another novel meanwhile keeps its own cover.
    if (!bytes || bytes->empty() || bytes->size() > kCellMaxCoverBytes || m_FetchPath != m_CoverPath)
        return;
    const std::vector<uint8_t> data(bytes->begin(), bytes->end());
    if (!ShowCover(data) || fromFile)
        return;
    const std::optional<std::vector<uint8_t>> png = m_Texture->EncodeToPNG();
    if (!png)
        return;
    // Stored whole or not at all: a cut cover would be read back and never fetched again.
    std::string failure;
    if (!StoreFileAtomically(m_FetchPath, png->data(), png->size(), &failure))
        LogModule::Warn("GUINovelItemCellView: the cover could not be kept at {0}: {1}", m_FetchPath, failure);
}

void GUINovelItemCellView::SetDownloadCtrl()
{
    if (m_Title == nullptr)
        return;
    const ScreenParts parts(this);
    const AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::InstanceIfExists();
    const bool downloading = downloads != nullptr && downloads->IsDowning(m_Title->novelId, m_Title->novelType);
    parts.Show("Progress", downloading);
    parts.Show("BtnStop", downloading);
    parts.Show("BtnDown", ShowDownloadButton(*m_Title, downloading));
    if (downloading)
    {
        const float fill = downloads->GetDoingPercent(m_Title->novelId, m_Title->novelType);
        if (auto* image = parts.Get<OrvaneEngine::UI::Image>("ProgressFill"))
            image->set_fillAmount(fill);
        parts.SetText("ProgressText", DownloadPercentText(fill));
    }
}

void GUINovelItemCellView::OnClickHandler()
{
    if (m_Title != nullptr && m_Click)
        m_Click(m_Title);
}

void GUINovelItemCellView::BtnDownClick()
{
    if (m_Title == nullptr)
        return;
    if (VqGUI::CommonDlg::GuiNotNetwork::Reachability() == kCellViaCarrier &&
        Singleton<AppLogic::Novel::NovelSettingMgr>::Get()->get_DownLoadWifiOnly())
    {
        // The answer may come after the cell was reused for another novel or destroyed.
        const ScriptRef<MonoObject> self(this);
        const AppLogic::Novel::NovelTitlePtr asked = m_Title;
        GuiMsgBoxNovelNetSetting::Show(
            [self, asked](VqGUI::CommonDlg::EnumCommonDlgResult result)
            {
                auto* cell = dynamic_cast<GUINovelItemCellView*>(self.Get());
                if (cell != nullptr && OrvaneEngine::UI::AliveScript(cell) && cell->m_Title == asked)
                    cell->NetSetingMsgBoxHandler(result);
            });
        return;
    }
    NetSetingMsgBoxHandler(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
}

void GUINovelItemCellView::NetSetingMsgBoxHandler(VqGUI::CommonDlg::EnumCommonDlgResult result)
{
    if (result != VqGUI::CommonDlg::EnumCommonDlgResult::Ok || m_Title == nullptr)
        return;
    AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::GetInstance();
    if (downloads == nullptr || !downloads->DownLoad(m_Title))
        return;
    ScreenParts(this).Show("NewMark", false);
    SetDownloadCtrl();
}

void GUINovelItemCellView::BtnStopDownLoad()
{
    if (m_Title == nullptr)
        return;
    if (AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::InstanceIfExists())
        downloads->StopDownLoad(m_Title->novelId, m_Title->novelType);
}

void GUINovelItemCellView::NovelDownFinish(uint32_t novelId, uint16_t novelType)
{
    if (m_Title != nullptr && m_Title->novelId == novelId && m_Title->novelType == novelType)
        SetDownloadCtrl();
}

MonoClass* GUINovelItemCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GUINovelItemCellView")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUINovelItemCellView>()
        .Method<&GUINovelItemCellView::Awake>("Awake")
        .Method<&GUINovelItemCellView::OnDestroy>("OnDestroy")
        .Method<&GUINovelItemCellView::Update>("Update")
        .Method<&GUINovelItemCellView::OnClickHandler>("OnClickHandler")
        .Method<&GUINovelItemCellView::BtnDownClick>("BtnDownClick")
        .Method<&GUINovelItemCellView::BtnStopDownLoad>("BtnStopDownLoad");
}
} // namespace AppLogic::MainScene::Novel
