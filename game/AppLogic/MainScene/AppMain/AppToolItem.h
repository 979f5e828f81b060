// One entry of the security tools menu. Types 0 to 3 open a tool dialog and need a usable
// passport (without one the entry offers to add one); types 4 to 6 open a web page of the
// common table and need none. Every tool returns to the menu.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>

struct MonoImage;
struct MonoClass;

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

class AppToolItem : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kToolTypeCount = 7;
    static constexpr int kAskAddPassportText = 10180;
    static constexpr int kAddPassportOkText = 10270;
    static constexpr int kAddPassportCancelText = 10271;
    // The web tools' common-table keys and title strings (types 4, 5, 6).
    static constexpr const char* kWebKeys[3] = {"SecurityToolWeb1", "SecurityToolWeb2", "SecurityToolWeb3"};
    static constexpr int kWebTitles[3] = {10315, 10316, 10317};

    // Start and Update do nothing, so neither is registered (the entry stays off the update list).
    void OnClicked();
    void OnUserSelect(VqGUI::CommonDlg::EnumCommonDlgResult result);

    int32_t ToolType() const { return m_ToolType; }
    void SetToolType(int32_t type) { m_ToolType = type; }

    static MonoClass* Register(MonoImage* image);

private:
    void OpenTool() const;

    int32_t m_ToolType = 0;
};
