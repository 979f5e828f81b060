#pragma once
// The common dialogs on a UI host: a canvas with the holder, the main scene's rig, and prefabs
// of every dialog kind built from short descriptions with the parts the dialogs look for. The
// real time the dialogs read is the test's clock.
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <memory>
#include <string>
#include <vector>

class InputManager;

namespace CommonDlgTesting
{
class CommonDlgTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    VqGUI::CommonDlg::GuiCommonDlg& Holder() const { return *m_Holder; }
    // A prefab from a description (its first line is the root), with the dialog class on its root.
    void Prefab(const std::string& slotName, const std::string& description, MonoClass* klass);
    // Whether the named part of the loaded dialog is active in the hierarchy.
    static bool Active(MonoObject* component);
    static std::string TextOf(const OrvaneEngine::GameObjectRef& root, const char* part);
    static OrvaneEngine::GameObjectRef RootOf(MonoObject* component);
    // Advances the clock and runs one frame.
    void Tick(float seconds);
    std::unique_ptr<DialogRig> rig;
    float clock = 100.0f;
    std::vector<VqGUI::CommonDlg::EnumCommonDlgResult> answers;
    VqGUI::CommonDlg::CommonDlgCallBack Answer()
    {
        return [this](VqGUI::CommonDlg::EnumCommonDlgResult result) { answers.push_back(result); };
    }
    int quits = 0;
    // A press and release of the back key in this frame.
    void ReleaseBackKey();
    InputManager* input = nullptr;

private:
    VqGUI::CommonDlg::GuiCommonDlg* m_Holder = nullptr;
};
} // namespace CommonDlgTesting
