// The top bar of the account screens: the notice button with its unread mark and the settings
// button. Every bar made is registered, so a change of the notices refreshes the mark on all of
// them at once.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"

#include <functional>
#include <vector>

struct MonoImage;
struct MonoClass;

class GuiMainTopPanel : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabName = "GuiMainTopPanel";

    // A bar under parent with its mark refreshed, registered; null when the prefab cannot be
    // loaded or copied.
    static GuiMainTopPanel* AddTop(const OrvaneEngine::TransformRef& parent);
    // Refreshes the mark of every registered bar still alive.
    static void FlashNoticeState();
    // The mark shows exactly when the notice store reports unread notices.
    static void FlashNoticeStateInner(GuiMainTopPanel* panel);

    void BtnNoticeClick();
    void BtnShowSettingsDlg();
    void BtnMenuClick() {}

    // Whether unread notices exist: the notice store's answer once it holds notices; until then
    // (and by default) none.
    static void SetNoticeStateSource(std::function<bool()> source);
    // The registered bars still alive.
    static int LiveCount();

    void SetNoticeMark(const OrvaneEngine::RectTransformRef& mark);
    bool IsNoticeMarkShown() const;

    static MonoClass* Register(MonoImage* image);
    // Forgets the registry and the notice source.
    static void ResetForTests();

private:
    ScriptRef<MonoObject> m_NewNoticeFlag;
};
