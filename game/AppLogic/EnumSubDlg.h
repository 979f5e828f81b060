// The numbers of the main scene's dialogs. EnumSubDlg names the full-screen dialogs (33 none);
// EnumSubDlgAppCommon the dialogs that lie over them (10 none; 9 as a return target closes the
// upper dialog and uncovers the one below).
#pragma once

#include <cstdint>

namespace AppLogic
{
enum class EnumSubDlg : int32_t
{
    Login = 0,
    AppMain = 1,
    PassportList = 2,
    AddPassport = 3,
    AddPassportVeriCode = 4,
    PassportUnbind = 5,
    LoginStart = 6,
    Unnumbered7 = 7,
    QRCodeLogin = 8,
    QRCodeLoginConfirm = 9,
    ConnectionLog = 10,
    SecretLock = 11,
    SafetyCheck = 12,
    SecurityTools = 13,
    InfoPortal = 14,
    Unnumbered15 = 15,
    Reserved16 = 16,
    Reserved17 = 17,
    Reserved18 = 18,
    Reserved19 = 19,
    Reserved20 = 20,
    GameServerVersion = 21,
    GameServerSection = 22,
    GameServer = 23,
    GameMain = 24,
    Social = 25,
    PetMerge = 26,
    ItemBackpack = 27,
    Chat = 28,
    Reserved29 = 29,
    PetBackpack = 30,
    Player = 31,
    Market = 32,
    None = 33,
};
constexpr int kSubDlgCount = 33;

enum class EnumSubDlgAppCommon : int32_t
{
    NoDialog = 0,
    NoticeList = 1,
    NoticeInfo = 2,
    WebPage = 3,
    Settings = 4,
    Instructions = 5,
    SecretToken = 6,
    PointsMall = 7,
    MyPoints = 8,
    CloseToMain = 9,
    None = 10,
};
constexpr int kSubDlgAppCommonCount = 10;

// The dialogs on which the back key arms the quit instead of returning.
constexpr bool IsRootDlg(EnumSubDlg dlg)
{
    switch (dlg)
    {
    case EnumSubDlg::Login:
    case EnumSubDlg::AppMain:
    case EnumSubDlg::LoginStart:
    case EnumSubDlg::SecurityTools:
    case EnumSubDlg::InfoPortal:
    case EnumSubDlg::GameMain:
        return true;
    default:
        return false;
    }
}
} // namespace AppLogic
