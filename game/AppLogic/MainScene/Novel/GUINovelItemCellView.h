// One cover cell of the novel list: the cover as a sprite (loaded from the cover folder through a
// file address, else fetched once from the image address, given up after ten seconds without
// data, and kept there as PNG), name, second line, type and badge markers, the "new" mark
// and the download control; an empty place of a row shows a clear frame only.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/MainScene/Novel/NovelListLayout.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/WWW.h"
#include "game/AppLogic/Novel/NovelModel.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"

#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;


namespace AppLogic::MainScene::Novel
{
class GUINovelItemCellView : public OrvaneEngine::MonoBehaviour
{
public:
    using ClickHandler = std::function<void(const AppLogic::Novel::NovelTitlePtr&)>;

    void Awake();
    void OnDestroy();
    void Update();
    void SetData(const AppLogic::Novel::NovelTitlePtr& title, bool wide);
    void SetDownloadCtrl();
    void OnClickHandler();
    void BtnDownClick();
    void NetSetingMsgBoxHandler(VqGUI::CommonDlg::EnumCommonDlgResult result);
    void BtnStopDownLoad();
    void NovelDownFinish(uint32_t novelId, uint16_t novelType);
    void SetClickHandler(ClickHandler handler) { m_Click = std::move(handler); }

    const AppLogic::Novel::NovelTitlePtr& Title() const { return m_Title; }
    const std::string& CoverPath() const { return m_CoverPath; }
    // A cover load (from the file or the image address) is in flight.
    bool Fetching() const { return m_Download.Get() != nullptr; }
    // The load in flight reads the cover folder's file, not the image address.
    bool LoadingFile() const { return Fetching() && m_LoadingFile; }
    // The cover shows a picture of its own, not the default.
    bool HasCover() const;

    // Where covers are fetched from (the novel service's image address unless a test sets one).
    static void SetImageUrlForTests(std::function<std::string()> url);

    static MonoClass* Register(MonoImage* image);

private:
    void SetNullItem();
    void ShowDefaultCover();
    void LoadImg(const std::string& path);
    // The bytes as the cover's sprite; whether they decoded.
    bool ShowCover(const std::vector<uint8_t>& bytes);
    void FinishLoad();
    void DropLoad();

    AppLogic::Novel::NovelTitlePtr m_Title;
    std::string m_CoverPath;
    std::string m_FetchPath;
    ClickHandler m_Click;
    ScriptRef<OrvaneEngine::Texture2D> m_Texture;
    ScriptRef<OrvaneEngine::Sprite> m_Sprite;
    ScriptRef<OrvaneEngine::WWW> m_Download;
    bool m_LoadingFile = false;
    CoverStallTimer m_Stall;
    bool m_Listening = false;
};
} // namespace AppLogic::MainScene::Novel
