// Ids of the bridge records between the behaviours and the native library; the numbers are
// the native library's own.
#pragma once

#include <cstdint>

namespace CppInterface
{
enum class CppMsgId : int16_t
{
    // Behaviours to the native library.
    GuiEvent = 2,
    PushInfoToCpp = 4,
    PushInfoToCpp2 = 8,
    // Native library to the behaviours.
    KickOff = 5,
    ConnectResult = 6,
    PassportKickBind = 7,
    MainSceneStart = 100,
    LoginResult = 101,
    LoginVeriCode = 102,
    Logout = 103,
    PassportList = 104,
    AddPassport = 105,
    CheckBindCode = 106,
    ReqBindCode = 107,
    Unbind = 108,
    CheckUnbindCode = 109,
    ReqUnbindCode = 110,
    GameLogin = 114,
    ChangeDefaultPassport = 115,
    QrCodeAuth = 116,
    QrCodeLogin = 117,
    SecurityNotice = 118,
    SavePreference = 119,
    ReadPreference = 120,
};
} // namespace CppInterface
