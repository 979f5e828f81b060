// Passes the drag events of the scroll view it sits on to callbacks, so a dialog can follow a
// pull without being the scroll view.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <functional>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::ConnectionLog
{
class ScrollRectDelegate : public OrvaneEngine::MonoBehaviour,
                           public OrvaneEngine::EventSystems::IBeginDragHandler,
                           public OrvaneEngine::EventSystems::IDragHandler,
                           public OrvaneEngine::EventSystems::IEndDragHandler
{
public:
    using Callback = std::function<void(OrvaneEngine::EventSystems::PointerEventData&)>;

    void OnBeginDrag(OrvaneEngine::EventSystems::PointerEventData& data) override;
    void OnDrag(OrvaneEngine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(OrvaneEngine::EventSystems::PointerEventData& data) override;

    Callback onBeginDrag;
    Callback onDrag;
    Callback onEndDrag;

    static MonoClass* Register(MonoImage* image);
};
} // namespace AppLogic::MainScene::ConnectionLog
