/*
 * Fills one scroller row with cover cells. SetData walks the row's places, gets a cell for each
 * from CellAt, hands it a title or null and anchors it in its share of the width. CellAt returns
 * the live cell stored for a place and copies the row's template when there is none. The stored
 * list is indexed by place, so a dead entry keeps its slot until a new copy replaces it.
 */
#include "game/AppLogic/MainScene/Novel/GUINovelItemsLineCellView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::Novel
{
namespace
{
// Gives null both for an entry of another type and for a script that AliveScript rejects, so
// callers need a single check.
GUINovelItemCellView* LiveCell(const ScriptRef<MonoObject>& stored)
{
    auto* cell = dynamic_cast<GUINovelItemCellView*>(stored.Get());
    return cell != nullptr && OrvaneEngine::UI::AliveScript(cell) ? cell : nullptr;
}
} // namespace

// Dead entries are skipped, so an index into the result can differ from the cell's place in the
// row.
std::vector<GUINovelItemCellView*> GUINovelItemsLineCellView::Cells() const
{
    std::vector<GUINovelItemCellView*> cells;
    for (const ScriptRef<MonoObject>& stored : m_Cells)
        if (GUINovelItemCellView* cell = LiveCell(stored))
            cells.push_back(cell);
    return cells;
}

// Null means that the row has no template, that the copy failed or that the copy carries no cell
// script; nothing is stored then, and the next call tries again.
GUINovelItemCellView* GUINovelItemsLineCellView::CellAt(size_t place)
{
    if (place < m_Cells.size())
        if (GUINovelItemCellView* cell = LiveCell(m_Cells[place]))
            return cell;
    const OrvaneEngine::GameObjectRef templ = ScreenParts(this).Object(kCellTemplatePart);
    if (!templ)
    {
        LogModule::Warn("GUINovelItemsLineCellView: the row has no cell template");
        return nullptr;
    }
    const OrvaneEngine::GameObjectRef made(OrvaneEngine::ObjectRefBase::Instantiate(templ).GetWrapper());
    if (!made)
        return nullptr;
    const OrvaneEngine::TransformRef row(OrvaneEngine::BehaviourRef(this).get_transform());
    OrvaneEngine::TransformRef(made.get_transform()).SetParent(row, false);
    // The copy must not be found as the template by a later row of the same kind.
    made.set_name("NovelItemCell" + std::to_string(place));
    GUINovelItemCellView* cell = made.GetComponent<GUINovelItemCellView>().GetWrapper();
    if (cell == nullptr)
        return nullptr;
    // Growing keeps the index equal to the place; slots skipped on the way stay empty references.
    if (m_Cells.size() <= place)
        m_Cells.resize(place + 1);
    m_Cells[place] = ScriptRef<MonoObject>(cell);
    return cell;
}

void GUINovelItemsLineCellView::SetData(const std::vector<AppLogic::Novel::NovelTitlePtr>& titles, bool wide)
{
    const size_t perRow = wide ? 3 : 2;
    // With one title in a narrow row, places is 2 and the second cell gets null. With three titles
    // it is 3, and the third cell is filled but switched off below.
    const size_t places = std::max(perRow, titles.size());
    for (size_t place = 0; place < places; ++place)
    {
        GUINovelItemCellView* cell = CellAt(place);
        if (cell == nullptr)
            return;
        const AppLogic::Novel::NovelTitlePtr title = place < titles.size() ? titles[place] : nullptr;
        cell->SetData(title, wide);
        // The lambda reads m_Click when the tap comes, so a handler set on the row after this call
        // is used too.
        cell->SetClickHandler([this](const AppLogic::Novel::NovelTitlePtr& tapped)
                              { if (m_Click) m_Click(tapped); });
        const OrvaneEngine::GameObjectRef object = OrvaneEngine::BehaviourRef(cell).get_gameObject();
        // Side by side, each in the middle of its share of the row.
        const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(object.get_transform());
        // Two per row gives 0.25 and 0.75; three give 1/6, 1/2 and 5/6. Equal minimum and maximum
        // anchors pin the cell to a point, so the row's width moves it without stretching it.
        const float x = (static_cast<float>(place) + 0.5f) / static_cast<float>(perRow);
        rect.set_anchorMin(OrvaneEngine::Vector2(x, 0.5f));
        rect.set_anchorMax(OrvaneEngine::Vector2(x, 0.5f));
        rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, 20.0f));
        object.SetActive(place < perRow);
    }
    // Places of a wider row shown before stay hidden.
    for (size_t place = places; place < m_Cells.size(); ++place)
        if (GUINovelItemCellView* cell = LiveCell(m_Cells[place]))
            OrvaneEngine::BehaviourRef(cell).get_gameObject().SetActive(false);
}

MonoClass* GUINovelItemsLineCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GUINovelItemsLineCellView")
        .Parent(VqGUI::Scroller::ScrollerCellView::ScriptClass())
        .CppType<GUINovelItemsLineCellView>();
}
} // namespace AppLogic::MainScene::Novel
