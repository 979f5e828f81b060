#include "game/AppLogic/MainScene/Passport/PassportScreenScripts.h"

#include "game/AppLogic/MainScene/Passport/GuiAddPassportDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiAddPassportVericodeDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListItem.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportUnbind.h"

namespace AppLogic::MainScene::Passport
{
void RegisterPassportScreenClasses(MonoImage* image)
{
    GuiPassportListItem::Register(image);
    GuiPassportAddItem::Register(image);
    GuiPassportListDlg::Register(image);
    GuiAddPassportDlg::Register(image);
    GuiAddPassportVericodeDlg::Register(image);
    GuiPassportUnbind::Register(image);
}
} // namespace AppLogic::MainScene::Passport
