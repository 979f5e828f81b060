// The current passport on the main dialog: its masked name, whether it must be bound again or
// its game access is locked, its last login and its daily safety check, which the panel starts
// by itself when one is due (never during the dialog's first, cached refresh).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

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

namespace NetMsg
{
inline namespace Behaviours
{
class MsgQueryLoginRecordS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene
{
class GuiPassportInfoPanel : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kLastLoginText = 10018;
    static constexpr int kNoLoginText = 10019;
    static constexpr int kNoRiskText = 10026;
    static constexpr int kRiskText = 10027;

    void Awake();
    void OnDestroy();
    void SetInfo(const CppMsg::CppMsgPassportInfo& info, bool initialising);
    void ShowSecretResult(const std::string& name);
    void ReflashPassportExamResult(std::string name);
    void HandleLoginRecordMsg(std::shared_ptr<NetMsg::MsgQueryLoginRecordS2C> msg);
    void BtnManageClick();
    void BtnPassportExamCheck();

    const std::string& CurrentName() const { return m_CurrentName; }
    bool RecordShown() const { return m_RecordShown; }

    static MonoClass* Register(MonoImage* image);

private:
    void SetLastLogin(const std::string& when);

    std::string m_CurrentName;
    bool m_RecordShown = false;
    bool m_Joined = false;
};
} // namespace AppLogic::MainScene
