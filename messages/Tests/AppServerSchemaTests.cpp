// Golden bytes of the application-server messages.
#include "messages/Tests/SchemaTestSupport.h"

#include <cstdint>

#include "ErrorMsg.pb.h"
#include "Login.pb.h"
#include "MsgGameLock.pb.h"
#include "MsgIntegral.pb.h"
#include "MsgLoginGame.pb.h"
#include "MsgPassport.pb.h"
#include "MsgQrCode.pb.h"
#include "MsgSecurity.pb.h"

namespace
{
using namespace SchemaTest;

const GoldenCase kAppServerCases[] = {
    // Error reply.
    {"ErrorMsg errcode -1 is a ten-byte varint", Make<ErrorMsg>([](auto& m) { m.set_errcode(-1); }),
     "08 FF FF FF FF FF FF FF FF FF 01", true},
    {"ErrorMsg with desc only is not initialised", Make<ErrorMsg>([](auto& m) { m.set_desc("x"); }), "12 01 78", false},
    {"ErrorMsg errcode 0 is still written", Make<ErrorMsg>([](auto& m) { m.set_errcode(0); }), "08 00", true},

    // Game login.
    {"MsgHarlLoginGameRequestC2S secToken 0 still on the wire",
     Make<MsgHarlLoginGameRequestC2S>(
         [](auto& m)
         {
             m.set_passportname("p");
             m.set_servername("s");
             m.set_sectoken(0);
         }),
     "0A 01 70 12 01 73 18 00", true},
    {"MsgHarlLoginGameRequestS2C full reply",
     Make<MsgHarlLoginGameRequestS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_serverip("h");
             m.set_serverport(5816);
             m.set_connectdata(0xFFFFFFFFu);
             m.set_extrainfo("");
             m.set_accountid(7);
             m.set_onlineinfo("o");
             m.set_serverport2(-1);
         }),
     "0A 02 08 00 12 01 68 18 B8 2D 20 FF FF FF FF 0F 2A 00 30 07 3A 01 6F 40 FF FF FF FF FF FF FF FF FF 01", true},
    {"MsgHarlLoginGameRequestS2C returnValue without errcode",
     Make<MsgHarlLoginGameRequestS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_desc("");
             m.set_serverport(3);
         }),
     "0A 02 12 00 18 03", false},

    // Login and key exchange.
    {"MsgKeyExchangeC2S without stored login: fields 1, 2 and 4; public value 2^63",
     Make<MsgKeyExchangeC2S>(
         [](auto& m)
         {
             m.set_clienttimestamp(1);
             m.set_publickey(INT64_MIN);
             m.set_mode(1);
         }),
     "08 01 10 80 80 80 80 80 80 80 80 80 01 20 01", true},
    {"MsgKeyExchangeC2S with phone number",
     Make<MsgKeyExchangeC2S>(
         [](auto& m)
         {
             m.set_clienttimestamp(-1);
             m.set_publickey(2);
             m.set_phoneno("1");
             m.set_mode(1);
         }),
     "08 FF FF FF FF FF FF FF FF FF 01 10 02 1A 01 31 20 01", true},
    {"MsgKeyExchangeS2C asks for an update",
     Make<MsgKeyExchangeS2C>(
         [](auto& m)
         {
             m.set_servertimestamp(9);
             m.set_publickey(5);
             m.mutable_returnvalue()->set_errcode(11);
         }),
     "08 09 10 05 1A 02 08 0B", true},
    {"MsgReqHandLoginVeriCodeS2C empty", Make<MsgReqHandLoginVeriCodeS2C>([](auto&) {}), "", true},
    {"MsgLogoutS2C empty", Make<MsgLogoutS2C>([](auto&) {}), "", true},
    {"MsgHandLoginC2S with device info",
     Make<MsgHandLoginC2S>(
         [](auto& m)
         {
             m.set_phoneno("1");
             m.set_vericode("2");
             auto* device = m.mutable_deviceinfo();
             device->set_sn("s");
             device->set_devicename("n");
             device->set_devicemodel("m");
             device->set_deviceos("o");
             m.set_binversion("b");
             m.set_resversion("r");
         }),
     "0A 01 31 12 01 32 1A 0C 0A 01 73 12 01 6E 1A 01 6D 22 01 6F 22 01 62 2A 01 72", true},
    {"MsgAutoLoginC2S",
     Make<MsgAutoLoginC2S>(
         [](auto& m)
         {
             m.set_phoneno("1");
             m.set_binversion("b");
             m.set_resversion("r");
         }),
     "0A 01 31 12 01 62 1A 01 72", true},
    {"MsgLoginResultS2C",
     Make<MsgLoginResultS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_session("s");
         }),
     "0A 02 08 00 12 01 73", true},
    {"MsgKickS2C",
     Make<MsgKickS2C>(
         [](auto& m)
         {
             m.set_timestamp(1);
             m.set_devicename("d");
         }),
     "10 01 1A 01 64", true},
    {"MsgReqHandLoginVeriCodeC2S", Make<MsgReqHandLoginVeriCodeC2S>([](auto& m) { m.set_phoneno("1"); }), "0A 01 31",
     true},
    {"MsgLogoutC2S", Make<MsgLogoutC2S>([](auto& m) { m.set_phoneno("1"); }), "0A 01 31", true},
    {"MsgRegisterDeviceTokenC2S complete",
     Make<MsgRegisterDeviceTokenC2S>(
         [](auto& m)
         {
             m.set_devicetoken("t");
             m.set_devicename("n");
         }),
     "0A 01 74 12 01 6E", true},
    {"MsgRegisterDeviceTokenC2S without device name",
     Make<MsgRegisterDeviceTokenC2S>([](auto& m) { m.set_devicetoken("t"); }), "0A 01 74", false},
    {"MsgRegisterDeviceTokenC2S without token", Make<MsgRegisterDeviceTokenC2S>([](auto& m) { m.set_devicename("n"); }),
     "12 01 6E", false},

    // Passports.
    {"MsgReqPassportC2S has no fields", Make<MsgReqPassportC2S>([](auto&) {}), "", true},
    {"MsgReqPassportS2C",
     Make<MsgReqPassportS2C>(
         [](auto& m)
         {
             auto* info = m.add_passports();
             info->set_passportname("a");
             info->set_state(MsgPassportInfo::PASSPORT_INVALID);
             info->set_bindtime(-1);
             info->set_seckey(1);
             info->set_gamelock(2);
             m.set_currpassport("a");
         }),
     "0A 14 0A 01 61 10 01 18 FF FF FF FF FF FF FF FF FF 01 20 01 28 02 12 01 61", true},
    {"MsgPassportLoginC2S",
     Make<MsgPassportLoginC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_loginresult("r");
         }),
     "0A 01 61 12 01 72", true},
    {"MsgPassportLoginS2C already bound",
     Make<MsgPassportLoginS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(13);
             m.set_param("p");
         }),
     "0A 02 08 0D 12 01 70", true},
    {"MsgPassportContinueBindC2S", Make<MsgPassportContinueBindC2S>([](auto& m) { m.set_passportname("a"); }),
     "0A 01 61", true},
    {"MsgCheckPassportVeriCodeC2S",
     Make<MsgCheckPassportVeriCodeC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_vericode("1");
         }),
     "0A 01 61 12 01 31", true},
    {"MsgCheckPassportVeriCodeS2C",
     Make<MsgCheckPassportVeriCodeS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.mutable_passportinfo()->set_bindtime(5);
         }),
     "0A 02 08 00 12 02 18 05", true},
    {"MsgReqBindVeriCodeC2S", Make<MsgReqBindVeriCodeC2S>([](auto& m) { m.set_passportname("a"); }), "0A 01 61", true},
    {"MsgReqBindVeriCodeS2C",
     Make<MsgReqBindVeriCodeS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_param("p");
         }),
     "0A 02 08 00 12 01 70", true},
    {"MsgPassportKickBindS2C",
     Make<MsgPassportKickBindS2C>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_param("p");
         }),
     "0A 01 61 12 01 70", true},
    {"MsgUnbindPassportC2S", Make<MsgUnbindPassportC2S>([](auto& m) { m.set_passportname("a"); }), "0A 01 61", true},
    {"MsgUnbindPassportS2C",
     Make<MsgUnbindPassportS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_passportname("a");
         }),
     "0A 02 08 00 12 01 61", true},
    {"MsgReqUnbindVeriCodeC2S", Make<MsgReqUnbindVeriCodeC2S>([](auto& m) { m.set_passportname("a"); }), "0A 01 61",
     true},
    {"MsgReqUnbindVeriCodeS2C",
     Make<MsgReqUnbindVeriCodeS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(1);
             m.set_param("p");
         }),
     "0A 02 08 01 12 01 70", true},
    {"MsgCheckUnbindCodeC2S",
     Make<MsgCheckUnbindCodeC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_vericode("1");
         }),
     "0A 01 61 12 01 31", true},
    {"MsgCheckUnbindCodeS2C with unsigned timestamp",
     Make<MsgCheckUnbindCodeS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_passportname("a");
             m.set_timestamp(0x80000000u);
         }),
     "0A 02 08 00 12 01 61 18 80 80 80 80 08", true},
    {"MsgPassportUpdateS2C", Make<MsgPassportUpdateS2C>([](auto& m) { m.add_passports()->set_gamelock(3); }),
     "0A 02 28 03", true},
    {"MsgPassportUnbindS2C",
     Make<MsgPassportUnbindS2C>(
         [](auto& m)
         {
             m.add_passportnames("a");
             m.add_passportnames("b");
         }),
     "0A 01 61 0A 01 62", true},
    {"MsgChangeDefaultPassportC2S", Make<MsgChangeDefaultPassportC2S>([](auto& m) { m.set_passportname("a"); }),
     "0A 01 61", true},
    {"MsgChangeDefaultPassportS2C",
     Make<MsgChangeDefaultPassportS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_passportname("a");
         }),
     "0A 02 08 00 12 01 61", true},
    {"MsgPassportLoginS2C returnValue without errcode",
     Make<MsgPassportLoginS2C>([](auto& m) { m.mutable_returnvalue(); }), "0A 00", false},

    // Security, notices and records.
    {"MsgPassportExamC2S", Make<MsgPassportExamC2S>([](auto& m) { m.set_passport("a"); }), "0A 01 61", true},
    {"MsgPassportExamS2C contact texts",
     Make<MsgPassportExamS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(12);
             m.set_passport("a");
             m.set_accountlevel(-1);
             m.set_secemail("e");
         }),
     "0A 02 08 0C 12 01 61 48 FF FF FF FF FF FF FF FF FF 01 5A 01 65", true},
    {"MsgSetLogonLockS2C starts with the nested errcode 0",
     Make<MsgSetLogonLockS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_passport("a");
             m.set_timestamp(0x100000000ll);
         }),
     "0A 02 08 00 12 01 61 18 80 80 80 80 10", true},
    {"MsgClearLogonLockS2C",
     Make<MsgClearLogonLockS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(13);
             m.set_timestamp(1);
         }),
     "0A 02 08 0D 18 01", true},
    {"MsgQueryLoginRecordC2S zero channel and time still written",
     Make<MsgQueryLoginRecordC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_subtype(RECORD_LATEST_LOGIN);
             m.set_logchannel(0);
             m.set_lastlogtime(0);
         }),
     "0A 01 61 10 01 18 00 20 00", true},
    {"MsgQueryLoginRecordC2S without record type",
     Make<MsgQueryLoginRecordC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_logchannel(0);
             m.set_lastlogtime(0);
         }),
     "0A 01 61 18 00 20 00", false},
    {"MsgQueryLoginRecordS2C records in order",
     Make<MsgQueryLoginRecordS2C>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_subtype(RECORD_CONNECTION_LOG);
             for (int i = 1; i <= 3; ++i)
             {
                 auto* r = m.add_records();
                 r->set_loginip("i");
                 r->set_servername("");
                 r->set_logintime(unsigned(i));
                 r->set_logindevice(-1);
             }
             m.mutable_records(2)->set_devicemodel("m");
             m.set_logchannel(1);
         }),
     "0A 01 61 10 03 "
     "1A 12 0A 01 69 12 00 18 01 20 FF FF FF FF FF FF FF FF FF 01 "
     "1A 12 0A 01 69 12 00 18 02 20 FF FF FF FF FF FF FF FF FF 01 "
     "1A 15 0A 01 69 12 00 18 03 20 FF FF FF FF FF FF FF FF FF 01 2A 01 6D 20 01",
     true},
    {"LoginRecord without server name is not initialised",
     Make<LoginRecord>(
         [](auto& m)
         {
             m.set_loginip("i");
             m.set_logintime(1);
             m.set_logindevice(0);
         }),
     "0A 01 69 18 01 20 00", false},
    {"MsgNotifysInfoC2S", Make<MsgNotifysInfoC2S>([](auto& m) { m.set_lastexitnotifyid(-1); }),
     "08 FF FF FF FF FF FF FF FF FF 01", true},
    {"MsgNotifysInfoS2C notice with an empty title",
     Make<MsgNotifysInfoS2C>(
         [](auto& m)
         {
             auto* n = m.add_listnotifysinfo();
             n->set_id(1);
             n->set_title("");
             n->set_content("c");
             n->set_begin_time(2);
             n->set_invalid_time(3);
             n->set_isnewmsg(true);
         }),
     "0A 0D 08 01 12 00 1A 01 63 20 02 28 03 30 01", true},
    {"NotifyInfo without title is not initialised",
     Make<NotifyInfo>(
         [](auto& m)
         {
             m.set_id(1);
             m.set_content("c");
             m.set_begin_time(2);
             m.set_invalid_time(3);
             m.set_isnewmsg(false);
         }),
     "08 01 1A 01 63 20 02 28 03 30 00", false},
    {"MsgNewNotifyS2C", Make<MsgNewNotifyS2C>([](auto& m) { m.set_count(0); }), "08 00", true},
    {"MsgSecureNotifyS2C",
     Make<MsgSecureNotifyS2C>(
         [](auto& m)
         {
             auto* n = m.add_info();
             n->set_type(14);
             n->set_passport("a");
             n->set_timestamp(0xFFFFFFFFu);
             n->set_param("p");
         }),
     "0A 0E 08 0E 12 01 61 18 FF FF FF FF 0F 22 01 70", true},
    {"MsgDialogBox",
     Make<MsgDialogBox>(
         [](auto& m)
         {
             m.set_content("c");
             m.set_dltype(MsgDialogBox::DIALOG_OK_CANCEL_ALT);
             m.set_opt(MsgDialogBox::OPT_DEFAULT);
         }),
     "0A 01 63 10 03 18 01", true},
    {"MsgQueryRoleInfoC2S",
     Make<MsgQueryRoleInfoC2S>(
         [](auto& m)
         {
             m.set_gameversion(1);
             m.set_serverid(2);
             m.set_passaccount("a");
         }),
     "08 01 10 02 1A 01 61", true},
    {"MsgQueryRoleInfoS2C empty result is still set", Make<MsgQueryRoleInfoS2C>([](auto& m) { m.set_result(""); }),
     "0A 00", true},
    {"MsgQueryRoleInfoS2C without result", Make<MsgQueryRoleInfoS2C>([](auto&) {}), "", false},
    {"MsgSynDeviceInfo",
     Make<MsgSynDeviceInfo>(
         [](auto& m)
         {
             m.set_devicemodel("m");
             m.set_deviceos("o");
         }),
     "0A 01 6D 12 01 6F", true},

    // Game lock and QR-code login.
    {"MsgQueryLockStatusC2S", Make<MsgQueryLockStatusC2S>([](auto& m) { m.set_passportname("a"); }), "0A 01 61", true},
    {"MsgQueryLockStatusC2S without passport", Make<MsgQueryLockStatusC2S>([](auto&) {}), "", false},
    {"MsgQueryLockStatusS2C keeps the logon lock",
     Make<MsgQueryLockStatusS2C>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_status(MsgQueryLockStatusS2C::LOCK_STATUS_UNCHANGED);
             m.set_remaintime(-1);
             m.set_logonlock(1);
         }),
     "0A 01 61 10 03 18 FF FF FF FF FF FF FF FF FF 01 20 01", true},
    {"MsgLockGameC2S", Make<MsgLockGameC2S>([](auto& m) { m.set_passportname("a"); }), "0A 01 61", true},
    {"MsgLockGameS2C behaviours-only code 5",
     Make<MsgLockGameS2C>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_rtcode(MsgLockGameS2C::LOCK_FAILED_5);
             m.set_remaintime(86400);
             m.set_hassafecode(true);
             m.set_timestamp(0xFFFFFFFFu);
         }),
     "0A 01 61 10 05 18 80 A3 05 20 01 28 FF FF FF FF 0F", true},
    {"MsgLockGameS2C without result code", Make<MsgLockGameS2C>([](auto& m) { m.set_passportname("a"); }), "0A 01 61",
     false},
    {"MsgUnlockGameC2S empty safe code still carried",
     Make<MsgUnlockGameC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_safecode("");
         }),
     "0A 01 61 12 00", true},
    {"MsgUnlockGameS2C behaviours-only code 6",
     Make<MsgUnlockGameS2C>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_rtcode(MsgUnlockGameS2C::UNLOCK_FAILED_6);
             m.set_timestamp(1);
         }),
     "0A 01 61 10 06 18 01", true},
    {"MsgQrCodeAuthC2S",
     Make<MsgQrCodeAuthC2S>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_qrcode("q");
         }),
     "0A 01 61 12 01 71", true},
    {"MsgQrCodeAuthS2C",
     Make<MsgQrCodeAuthS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(0);
             m.set_extratext("x");
             m.set_displaytext("d");
             m.set_ipaddress("i");
             m.set_logintype(-1);
         }),
     "0A 02 08 00 12 01 78 1A 01 64 22 01 69 28 FF FF FF FF FF FF FF FF FF 01", true},
    {"MsgQrCodeAuthS2C with no fields", Make<MsgQrCodeAuthS2C>([](auto&) {}), "", true},
    {"MsgQrCodeLoginC2S",
     Make<MsgQrCodeLoginC2S>(
         [](auto& m)
         {
             m.set_confirmcode("");
             m.set_logintype(0);
         }),
     "0A 00 10 00", true},
    {"MsgQrCodeLoginS2C timeout",
     Make<MsgQrCodeLoginS2C>(
         [](auto& m)
         {
             m.mutable_returnvalue()->set_errcode(17);
             m.set_logintype(2);
         }),
     "0A 02 08 11 10 02", true},

    // Points, points mall and authentication token.
    {"MsgTotalIntegral", Make<MsgTotalIntegral>([](auto& m) { m.set_totalintegral(0x100000000ll); }),
     "08 80 80 80 80 10", true},
    {"MsgTotalIntegral without balance", Make<MsgTotalIntegral>([](auto&) {}), "", false},
    {"MsgIntegralChange zero change still written",
     Make<MsgIntegralChange>(
         [](auto& m)
         {
             m.set_actiontype(1);
             m.set_integral(0);
             m.set_totalintegral(5);
         }),
     "08 01 10 00 18 05", true},
    {"MsgIntegralChange negative change",
     Make<MsgIntegralChange>(
         [](auto& m)
         {
             m.set_actiontype(1);
             m.set_integral(-1);
             m.set_totalintegral(0);
         }),
     "08 01 10 FF FF FF FF FF FF FF FF FF 01 18 00", true},
    {"MsgQueryIntegralShopItemC2S",
     Make<MsgQueryIntegralShopItemC2S>(
         [](auto& m)
         {
             m.set_pageindex(1);
             m.set_countperpage(20);
         }),
     "08 01 10 14", true},
    {"MsgQueryIntegralShopItemS2C",
     Make<MsgQueryIntegralShopItemS2C>(
         [](auto& m)
         {
             m.set_pageindex(1);
             auto* item = m.add_items();
             item->set_iditem(7);
             item->set_type(0);
             item->set_integral(100);
             item->set_remaincount(2);
             m.set_totalpage(3);
         }),
     "08 01 12 08 08 07 10 00 18 64 20 02 18 03", true},
    {"MsgQueryIntegralShopItemS2C with an incomplete item",
     Make<MsgQueryIntegralShopItemS2C>(
         [](auto& m)
         {
             m.set_pageindex(1);
             m.add_items()->set_iditem(7);
             m.set_totalpage(3);
         }),
     "08 01 12 02 08 07 18 03", false},
    {"MsgAddIntegralConsigneeRealC2S new address without id",
     Make<MsgAddIntegralConsigneeRealC2S>(
         [](auto& m)
         {
             auto* c = m.mutable_consigneddinfo();
             c->set_phone("p");
             c->set_addr("a");
         }),
     "0A 06 1A 01 70 22 01 61", true},
    {"MsgAddIntegralConsigneeRealS2C code 4",
     Make<MsgAddIntegralConsigneeRealS2C>(
         [](auto& m)
         {
             m.set_rtcode(MsgAddIntegralConsigneeRealS2C::ADD_REAL_FAILED_4);
             auto* c = m.mutable_consigneddinfo();
             c->set_id(-1);
             c->set_name("n");
         }),
     "08 04 12 0E 08 FF FF FF FF FF FF FF FF FF 01 12 01 6E", true},
    {"MsgModifyIntegralConsigneeRealC2S",
     Make<MsgModifyIntegralConsigneeRealC2S>([](auto& m) { m.mutable_consigneddinfo()->set_id(9); }), "0A 02 08 09",
     true},
    {"MsgModifyIntegralConsigneeRealS2C success",
     Make<MsgModifyIntegralConsigneeRealS2C>([](auto& m)
                                             { m.set_rtcode(MsgModifyIntegralConsigneeRealS2C::MODIFY_REAL_SUCCESS); }),
     "08 01", true},
    {"MsgAddIntegralConsigneeVirtualC2S",
     Make<MsgAddIntegralConsigneeVirtualC2S>(
         [](auto& m)
         {
             auto* c = m.mutable_consigneddinfo();
             c->set_passport_account("a");
             c->set_game_type(1);
             c->set_region_id(2);
             c->set_server_id(-1);
         }),
     "0A 12 12 01 61 18 01 20 02 28 FF FF FF FF FF FF FF FF FF 01", true},
    {"MsgAddIntegralConsigneeVirtualS2C code 4",
     Make<MsgAddIntegralConsigneeVirtualS2C>(
         [](auto& m) { m.set_rtcode(MsgAddIntegralConsigneeVirtualS2C::ADD_VIRTUAL_FAILED_4); }),
     "08 04", true},
    {"MsgModifyIntegralConsigneeVirtualC2S",
     Make<MsgModifyIntegralConsigneeVirtualC2S>([](auto& m) { m.mutable_consigneddinfo()->set_id(1); }), "0A 02 08 01",
     true},
    {"MsgModifyIntegralConsigneeVirtualS2C code 0 still written",
     Make<MsgModifyIntegralConsigneeVirtualS2C>(
         [](auto& m) { m.set_rtcode(MsgModifyIntegralConsigneeVirtualS2C::MODIFY_VIRTUAL_FAILED); }),
     "08 00", true},
    {"MsgQueryIntegralConsigneeReal",
     Make<MsgQueryIntegralConsigneeReal>(
         [](auto& m)
         {
             m.add_consigneddinfo()->set_id(1);
             m.add_consigneddinfo()->set_id(2);
         }),
     "0A 02 08 01 0A 02 08 02", true},
    {"MsgQueryIntegralConsigneeVirtual with no entries is empty", Make<MsgQueryIntegralConsigneeVirtual>([](auto&) {}),
     "", true},
    {"MsgExchangeIntegralItemC2S",
     Make<MsgExchangeIntegralItemC2S>(
         [](auto& m)
         {
             m.set_type(0);
             m.set_itemid(0x100000000ll);
             m.set_consigneeid(3);
         }),
     "08 00 10 80 80 80 80 10 18 03", true},
    {"MsgExchangeIntegralItemS2C",
     Make<MsgExchangeIntegralItemS2C>([](auto& m) { m.set_rtcode(MsgExchangeIntegralItemS2C::EXCHANGE_4); }), "08 04",
     true},
    {"MsgQueryAuthTokenC2S", Make<MsgQueryAuthTokenC2S>([](auto& m) { m.set_passport("p"); }), "0A 01 70", true},
    {"MsgQueryAuthTokenS2C success without token",
     Make<MsgQueryAuthTokenS2C>(
         [](auto& m)
         {
             m.set_passport("p");
             m.set_rtcode(MsgQueryAuthTokenS2C::TOKEN_SUCCESS);
         }),
     "0A 01 70 10 00", true},
    {"MsgQueryAuthTokenS2C last code",
     Make<MsgQueryAuthTokenS2C>(
         [](auto& m)
         {
             m.set_passport("p");
             m.set_rtcode(MsgQueryAuthTokenS2C::TOKEN_FAILED_6);
             m.set_token("t");
         }),
     "0A 01 70 10 06 1A 01 74", true},
    {"MsgSetAuthTokenC2S",
     Make<MsgSetAuthTokenC2S>(
         [](auto& m)
         {
             m.set_passport("p");
             m.set_token("t");
         }),
     "0A 01 70 12 01 74", true},
    {"MsgSetAuthTokenC2S without token", Make<MsgSetAuthTokenC2S>([](auto& m) { m.set_passport("p"); }), "0A 01 70",
     false},

};

INSTANTIATE_TEST_SUITE_P(AppServer, GoldenBytes, ::testing::ValuesIn(kAppServerCases), GoldenCaseName);

} // namespace
