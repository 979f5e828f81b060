// The panel a dialog shows instead of its content while no passport is bound: one button that
// opens the add-passport dialog, returning to the dialog that carries the panel.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/EnumSubDlg.h"
#include "scripting-api/RectTransformRef.h"

struct MonoImage;
struct MonoClass;

class GuiNoPassportPanel : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabName = "GuiNoPassportPanel";

    // Null for a missing parent or prefab.
    static GuiNoPassportPanel* AddNoPassportPanel(const OrvaneEngine::RectTransformRef& parent,
                                                  AppLogic::EnumSubDlg owner);
    void BtnAddPassportClick();

    AppLogic::EnumSubDlg Owner() const { return m_OwnerDlg; }
    void SetOwner(AppLogic::EnumSubDlg owner) { m_OwnerDlg = owner; }

    static MonoClass* Register(MonoImage* image);

private:
    AppLogic::EnumSubDlg m_OwnerDlg = AppLogic::EnumSubDlg::None;
};
