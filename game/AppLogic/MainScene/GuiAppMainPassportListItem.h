// A row of the main dialog's list of the other passports: tapping it makes that passport the
// current one, or offers to bind it again when its binding is no longer usable.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <memory>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

namespace AppLogic::MainScene
{
class GuiAppMainPassportListItem : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kChangeCtrl = 1060;
    static constexpr int kChangeEventType = 7;
    static constexpr const char* kChangeCommand = "ChangeDefaultPassport";
    static constexpr int kRebindQuestionText = 10083;
    static constexpr int kChangeWaitText = 10200;

    void SetPassPortInfo(const CppMsg::CppMsgPassportInfo& info);
    void ItemClick();
    void DoRebind(VqGUI::CommonDlg::EnumCommonDlgResult result);
    const CppMsg::CppMsgPassportInfo* Shown() const { return m_Info.get(); }

    static MonoClass* Register(MonoImage* image);

private:
    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_Info;
};

// The state objects a passport shows: the "Normal…" parts when its binding is usable, the
// "Rebind…" parts when it must be bound again.
void ShowPassportStateParts(OrvaneEngine::MonoBehaviour* owner, bool normal, int normalParts, int rebindParts);
} // namespace AppLogic::MainScene
