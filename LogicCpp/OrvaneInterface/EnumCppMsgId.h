#pragma once
// Ids of the messages between the behaviours and the native library. Game-server messages
// travel under their own struct-message number (above 1000); bridge-only ids stay below 1000.
namespace LogicCpp
{

enum EnumCppMsgId : short
{
    // Behaviours to library.
    CppMsgId_GuiEvent = 2,
    CppMsgId_PushInfoToCpp = 4,
    CppMsgId_PushInfoToCpp2 = 8,
    // Library to behaviours.
    CppMsgId_KickOff = 5,
    CppMsgId_ConnectResult = 6,
    CppMsgId_PassportKickBind = 7,
    CppMsgId_MainSceneStart = 100,
    CppMsgId_LoginResult = 101,
    CppMsgId_LoginVeriCode = 102,
    CppMsgId_Logout = 103,
    CppMsgId_PassportList = 104,
    CppMsgId_AddPassport = 105,
    CppMsgId_CheckBindCode = 106,
    CppMsgId_ReqBindCode = 107,
    CppMsgId_Unbind = 108,
    CppMsgId_CheckUnbindCode = 109,
    CppMsgId_ReqUnbindCode = 110,
    CppMsgId_GameLogin = 114,
    CppMsgId_ChangeDefaultPassport = 115,
    CppMsgId_QrCodeAuth = 116,
    CppMsgId_QrCodeLogin = 117,
    CppMsgId_SecurityNotice = 118,
    CppMsgId_SavePreference = 119,
    CppMsgId_ReadPreference = 120,
};

} // namespace LogicCpp
