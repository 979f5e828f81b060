// The behaviours' bridge ids are the native library's own numbers; a change on either side
// stops the build instead of sending records to the wrong handler.
#include "game/CppInterface/CppMsgId.h"

#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"

namespace CppInterface
{
static_assert(int(CppMsgId::GuiEvent) == LogicCpp::CppMsgId_GuiEvent);
static_assert(int(CppMsgId::PushInfoToCpp) == LogicCpp::CppMsgId_PushInfoToCpp);
static_assert(int(CppMsgId::PushInfoToCpp2) == LogicCpp::CppMsgId_PushInfoToCpp2);
static_assert(int(CppMsgId::KickOff) == LogicCpp::CppMsgId_KickOff);
static_assert(int(CppMsgId::ConnectResult) == LogicCpp::CppMsgId_ConnectResult);
static_assert(int(CppMsgId::PassportKickBind) == LogicCpp::CppMsgId_PassportKickBind);
static_assert(int(CppMsgId::MainSceneStart) == LogicCpp::CppMsgId_MainSceneStart);
static_assert(int(CppMsgId::LoginResult) == LogicCpp::CppMsgId_LoginResult);
static_assert(int(CppMsgId::LoginVeriCode) == LogicCpp::CppMsgId_LoginVeriCode);
static_assert(int(CppMsgId::Logout) == LogicCpp::CppMsgId_Logout);
static_assert(int(CppMsgId::PassportList) == LogicCpp::CppMsgId_PassportList);
static_assert(int(CppMsgId::AddPassport) == LogicCpp::CppMsgId_AddPassport);
static_assert(int(CppMsgId::CheckBindCode) == LogicCpp::CppMsgId_CheckBindCode);
static_assert(int(CppMsgId::ReqBindCode) == LogicCpp::CppMsgId_ReqBindCode);
static_assert(int(CppMsgId::Unbind) == LogicCpp::CppMsgId_Unbind);
static_assert(int(CppMsgId::CheckUnbindCode) == LogicCpp::CppMsgId_CheckUnbindCode);
static_assert(int(CppMsgId::ReqUnbindCode) == LogicCpp::CppMsgId_ReqUnbindCode);
static_assert(int(CppMsgId::GameLogin) == LogicCpp::CppMsgId_GameLogin);
static_assert(int(CppMsgId::ChangeDefaultPassport) == LogicCpp::CppMsgId_ChangeDefaultPassport);
static_assert(int(CppMsgId::QrCodeAuth) == LogicCpp::CppMsgId_QrCodeAuth);
static_assert(int(CppMsgId::QrCodeLogin) == LogicCpp::CppMsgId_QrCodeLogin);
static_assert(int(CppMsgId::SecurityNotice) == LogicCpp::CppMsgId_SecurityNotice);
static_assert(int(CppMsgId::SavePreference) == LogicCpp::CppMsgId_SavePreference);
static_assert(int(CppMsgId::ReadPreference) == LogicCpp::CppMsgId_ReadPreference);
} // namespace CppInterface
