// One row of the passport list: the masked name (green when it is the passport to select), the
// state marks, the selected background while its menu is open, and the long press that opens
// the menu. The add row after the rows is GuiPassportAddItem.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace AppLogic::MainScene::Passport
{
class GuiPassportListItem : public OrvaneEngine::MonoBehaviour,
                            public OrvaneEngine::EventSystems::IPointerDownHandler,
                            public OrvaneEngine::EventSystems::IPointerUpHandler
{
public:
    // Three marks for state 1, two for state 0, two for the current passport.
    static constexpr int kState1Marks = 3;
    static constexpr int kState0Marks = 2;
    static constexpr int kCurrentMarks = 2;

    void SetPassPortInfo(const CppMsg::CppMsgPassportInfo& info, const std::string& selectedName);
    void SetSelect(const std::string& name);
    void OnPointDown();
    void OnPointUp();
    void Update();

    void OnPointerDown(OrvaneEngine::EventSystems::PointerEventData&) override { OnPointDown(); }
    void OnPointerUp(OrvaneEngine::EventSystems::PointerEventData&) override { OnPointUp(); }

    const CppMsg::CppMsgPassportInfo* Info() const { return m_Info.get(); }
    std::string Name() const;
    bool IsPressing() const { return m_Pressing; }
    float LongPressTime() const { return m_LongPressTime; }

    static MonoClass* Register(MonoImage* image);

private:
    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_Info;
    bool m_Pressing = false;
    float m_PressTime = 0.0f;
    float m_LongPressTime = 0.0f;
};

class GuiPassportAddItem : public OrvaneEngine::MonoBehaviour
{
public:
    void BtnAddClick();
    static MonoClass* Register(MonoImage* image);
};
} // namespace AppLogic::MainScene::Passport
