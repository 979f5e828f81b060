/*
 * Measures each frame how far every page lies from the centre marker and eases the content row
 * towards the nearest page while no drag is on. Start must find at least two pages first: it sizes
 * the distance list and derives the page spacing, and Update does nothing while that list is
 * shorter than two. Dragging suspends the easing but not the measuring, so EndDrag can report the
 * page found by the latest Update.
 */
#include "game/VqGUI/ScrollRectSnap.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"

#include <algorithm>
#include <cmath>

namespace VqGUI
{
namespace
{
OrvaneEngine::RectTransformRef RectOf(const OrvaneEngine::GameObjectRef& object)
{
    return object ? OrvaneEngine::RectTransformRef::From(object.get_transform()) : OrvaneEngine::RectTransformRef();
}
} // namespace

int PageSnap::NearestPage(const std::vector<float>& distances)
{
    if (distances.empty())
        return 0;
    // The smallest distance is found first, then the last page within 0.01 of it wins. Distances
    // 300, 5 and 5.005 give page 2, not page 1.
    const float least = *std::min_element(distances.begin(), distances.end());
    int nearest = 0;
    for (size_t i = 0; i < distances.size(); ++i)
        if (std::fabs(distances[i] - least) < 0.01f)
            nearest = static_cast<int>(i);
    return nearest;
}

void ScrollRectSnap::Start()
{
    const OrvaneEngine::TransformRef content(AppLogic::ScreenParts(this).Object("Content").get_transform());
    if (!content || content.get_childCount() < 2)
    {
        LogModule::Error("ScrollRectSnap: a row needs at least two pages");
        // The distance list stays empty here, which keeps Update from moving the row.
        return;
    }
    m_Distances.assign(static_cast<size_t>(content.get_childCount()), 0.0f);
    const float first = OrvaneEngine::RectTransformRef::From(content.GetChild(0)).get_anchoredPosition().x;
    const float second = OrvaneEngine::RectTransformRef::From(content.GetChild(1)).get_anchoredPosition().x;
    // The gap between the first two pages stands for all of them, so pages must be evenly spaced;
    // the cast drops any fraction. Pages at x 0 and 640 give 640, and page 2 then puts the content
    // at x -1280.
    m_PageDistance = static_cast<int>(std::fabs(second - first));
}

void ScrollRectSnap::Update()
{
    const AppLogic::ScreenParts parts(this);
    const OrvaneEngine::TransformRef content(parts.Object("Content").get_transform());
    const OrvaneEngine::GameObjectRef center = parts.Object("Center");
    if (!content || !center || m_Distances.size() < 2)
        return;
    const float centerX = OrvaneEngine::TransformRef(center.get_transform()).get_position().x;
    // The list keeps its size from Start, so the child count is checked too: pages removed later
    // must not be indexed. World positions are compared because the marker need not share the
    // content's parent.
    for (size_t i = 0; i < m_Distances.size() && static_cast<int>(i) < content.get_childCount(); ++i)
        m_Distances[i] = std::fabs(centerX - content.GetChild(static_cast<int>(i)).get_position().x);
    m_NearestPage = PageSnap::NearestPage(m_Distances);
    if (!m_Dragging)
        LerpToPanel(static_cast<int>(PageSnap::PageX(m_NearestPage, m_PageDistance)));
}

void ScrollRectSnap::LerpToPanel(int x)
{
    const OrvaneEngine::RectTransformRef content = RectOf(AppLogic::ScreenParts(this).Object("Content"));
    if (!content)
        return;
    OrvaneEngine::Vector2 position = content.get_anchoredPosition();
    // The step scales with frame time: at 1/60 s, t is 0.2, so content 100 units away moves 20.
    // The clamp keeps frames longer than 1/12 s from overshooting the page.
    const float t = std::clamp(OrvaneEngine::Time::get_deltaTime() * kLerpSpeed, 0.0f, 1.0f);
    position.x += (static_cast<float>(x) - position.x) * t;
    content.set_anchoredPosition(position);
}

void ScrollRectSnap::ChangeToPanel(int page)
{
    // Jumps without easing. Only the content moves; m_NearestPage follows at the next Update.
    const OrvaneEngine::RectTransformRef content = RectOf(AppLogic::ScreenParts(this).Object("Content"));
    if (!content)
        return;
    OrvaneEngine::Vector2 position = content.get_anchoredPosition();
    position.x = PageSnap::PageX(page, m_PageDistance);
    content.set_anchoredPosition(position);
}

void ScrollRectSnap::EndDrag()
{
    m_Dragging = false;
    if (pageChosen)
        pageChosen(m_NearestPage);
}

MonoClass* ScrollRectSnap::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ScrollRectSnap")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ScrollRectSnap>()
        .Method<&ScrollRectSnap::Start>("Start")
        .Method<&ScrollRectSnap::Update>("Update")
        .Method<&ScrollRectSnap::StartDrag>("StartDrag")
        .Method<&ScrollRectSnap::EndDrag>("EndDrag");
}
} // namespace VqGUI
