// The start login screen (main-scene dialog 6), shown when no login is stored: its one button
// leads to the phone login.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

class GuiAppLoginDlg2 : public GUIBaseWindow
{
public:
    // Every common dialog closes when the screen opens.
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnBtnLoginClick();

    static MonoClass* Register(MonoImage* image);
};
