/*
 * Hands the three drag events on to whichever callbacks its owner has set. Each handler tests its
 * callback first, because calling an empty std::function throws std::bad_function_call; an owner
 * may therefore set only those it needs. The callback receives the same event object by reference,
 * not a copy.
 */
#include "game/AppLogic/MainScene/ConnectionLog/ScrollRectDelegate.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/UI/EventSystems/EventData.h"

namespace AppLogic::MainScene::ConnectionLog
{
void ScrollRectDelegate::OnBeginDrag(OrvaneEngine::EventSystems::PointerEventData& data)
{
    if (onBeginDrag)
        onBeginDrag(data);
}

void ScrollRectDelegate::OnDrag(OrvaneEngine::EventSystems::PointerEventData& data)
{
    if (onDrag)
        onDrag(data);
}

void ScrollRectDelegate::OnEndDrag(OrvaneEngine::EventSystems::PointerEventData& data)
{
    if (onEndDrag)
        onEndDrag(data);
}

MonoClass* ScrollRectDelegate::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ScrollRectDelegate")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ScrollRectDelegate>();
}
} // namespace AppLogic::MainScene::ConnectionLog
