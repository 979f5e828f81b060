/*
 * Draws one chapter row of a collapsable list: its label, and a mark when the chapter's text file
 * is on the device. SetData keeps the row data and the click handler, and OnClickedHandler later
 * passes that same data back to the handler.
 */
#include "game/AppLogic/MainScene/Novel/GUINovelReadContentItemCellView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/Singleton.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Text.h"

#include <filesystem>

namespace AppLogic::MainScene::Novel
{
// Data of another type, or null, leaves the earlier m_Row in place. The handler is stored before
// the parts are checked, so it is replaced even when nothing can be drawn.
void GUINovelReadContentItemCellView::SetData(
    const std::shared_ptr<VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData>& data,
    const VqGUI::GUICtrl::CtrlCollapsableCellItem::OnItemClickDele& onClick)
{
    if (auto row = std::dynamic_pointer_cast<NovelReadChapterUIData>(data))
        m_Row = std::move(row);
    m_OnClick = onClick;
    const ScreenParts parts(this);
    OrvaneEngine::UI::Text* label = parts.Get<OrvaneEngine::UI::Text>(kLabelPart);
    const OrvaneEngine::GameObjectRef downloaded = parts.Object(kDownloadedPart);
    if (label == nullptr || !downloaded || m_Row == nullptr)
        return;
    label->set_text(ChapterRowLabel(*m_Row, Singleton<AppLogic::Novel::NovelSettingMgr>::Get()->GetFontColorStr()));
    const AppLogic::Novel::NovelData* novels = AppLogic::Novel::CurrentNovelData();
    bool onDevice = false;
    if (novels != nullptr)
    {
        const std::string path = novels->GetNovelTextUrl(m_Row->novelId, m_Row->novelType, m_Row->chapterKey);
        std::error_code error;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing. The mark reflects the moment of this call; a chapter downloaded later shows it
        // after the next SetData.
        onDevice = !path.empty() && std::filesystem::is_regular_file(path, error);
    }
    downloaded.SetActive(onDevice);
}

// Reads the height from the row's own rectangle, or gives 0 when it has none. The const_cast is
// there because the reference wrapper is built from a non-const pointer.
float GUINovelReadContentItemCellView::GetItemHeight() const
{
    const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(
        OrvaneEngine::BehaviourRef(const_cast<GUINovelReadContentItemCellView*>(this)).get_transform());
    return rect ? rect.get_rect().get_height() : 0.0f;
}

// A tap before the first SetData finds neither handler nor row and does nothing.
void GUINovelReadContentItemCellView::OnClickedHandler()
{
    if (m_OnClick && m_Row)
        m_OnClick(m_Row);
}

MonoClass* GUINovelReadContentItemCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GUINovelReadContentItemCellView")
        .Parent(mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlCollapsableCellItem::SubItemView)))
        .CppType<GUINovelReadContentItemCellView>()
        .Method<&GUINovelReadContentItemCellView::OnClickedHandler>("OnClickedHandler");
}
} // namespace AppLogic::MainScene::Novel
