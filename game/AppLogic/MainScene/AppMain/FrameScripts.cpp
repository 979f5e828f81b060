/*
 * Hands one image to the Register method of each frame script, where the class describes its own
 * methods and fields; a new frame script needs its own call here.
 */
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"

#include "game/AppLogic/MainScene/AppMain/AppToolItem.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainTopPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiNoPassportPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiPassportHead.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"

void RegisterFrameClasses(MonoImage* image)
{
    GuiMainTopPanel::Register(image);
    GuiMainBottomPanel::Register(image);
    GuiNoPassportPanel::Register(image);
    GuiPassportHead::Register(image);
    AppToolItem::Register(image);
    // The header's rows hold a passport head.
    AppLogic::PassportHeader::RegisterClasses(image);
}
