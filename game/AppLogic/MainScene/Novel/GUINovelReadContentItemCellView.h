// A chapter row of the reader's table of contents: its label (the cut name in the current
// chapter's or the reader's font colour) and the mark of a chapter whose text is on the device;
// a tap passes the row to the reader.
#pragma once

#include "game/AppLogic/MainScene/Novel/NovelReaderContents.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellItem.h"

#include <memory>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::Novel
{
class GUINovelReadContentItemCellView : public VqGUI::GUICtrl::CtrlCollapsableCellItem::SubItemView
{
public:
    static constexpr const char* kLabelPart = "Label";
    static constexpr const char* kDownloadedPart = "Downloaded";

    void SetData(const std::shared_ptr<VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData>& data,
                 const VqGUI::GUICtrl::CtrlCollapsableCellItem::OnItemClickDele& onClick) override;
    float GetItemHeight() const;
    void OnClickedHandler();

    const std::shared_ptr<NovelReadChapterUIData>& Row() const { return m_Row; }

    static MonoClass* Register(MonoImage* image);

private:
    std::shared_ptr<NovelReadChapterUIData> m_Row;
    VqGUI::GUICtrl::CtrlCollapsableCellItem::OnItemClickDele m_OnClick;
};
} // namespace AppLogic::MainScene::Novel
