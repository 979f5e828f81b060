// Golden bytes of the bridge messages between the behaviours and the native library.
#include "messages/Tests/SchemaTestSupport.h"

#include <cstdint>

#include "GameServerMsg.pb.h"
#include "MsgAppMainScene.pb.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"

namespace
{
using namespace SchemaTest;

const GoldenCase kBridgeCases[] = {
    // Common bridge messages.
    {"CppMsgStrInfo empty", Make<CppMsgStrInfo>([](auto&) {}), "", true},
    {"CppMsgStrInfo two texts",
     Make<CppMsgStrInfo>(
         [](auto& m)
         {
             m.add_infos("success");
             m.add_infos("");
         }),
     "0A 07 73 75 63 63 65 73 73 0A 00", true},
    {"CppMsgKeyValuePair empty value carries field 2",
     Make<CppMsgKeyValuePair>(
         [](auto& m)
         {
             m.set_strkey("k");
             m.set_strvalue("");
         }),
     "0A 01 6B 12 00", true},
    {"CppMsgKeyValuePair without value misses a required field",
     Make<CppMsgKeyValuePair>([](auto& m) { m.set_strkey("k"); }), "0A 01 6B", false},
    {"CppMsgKeyBytesPair keeps raw bytes",
     Make<CppMsgKeyBytesPair>(
         [](auto& m)
         {
             m.set_strkey("deskey");
             m.set_bytesvalue(std::string("\x00\xFF", 2));
         }),
     "0A 06 64 65 73 6B 65 79 12 02 00 FF", true},
    {"CppMsgKeyBytesPair without bytes is not initialised",
     Make<CppMsgKeyBytesPair>([](auto& m) { m.set_strkey("k"); }), "0A 01 6B", false},
    {"CppMsgKeyValuePairInfos needs complete pairs",
     Make<CppMsgKeyValuePairInfos>([](auto& m) { m.add_infos()->set_strkey("k"); }), "0A 03 0A 01 6B", false},
    {"CppMsgIntInfo 1 and -1, unpacked",
     Make<CppMsgIntInfo>(
         [](auto& m)
         {
             m.add_infos(1);
             m.add_infos(-1);
         }),
     "08 01 08 FF FF FF FF FF FF FF FF FF 01", true},
    {"CppMsgGuiEvent zero ids still carry both fields",
     Make<CppMsgGuiEvent>(
         [](auto& m)
         {
             m.set_nctrlid(0);
             m.set_neventtype(0);
         }),
     "08 00 10 00", true},
    {"CppMsgGuiEvent QR login event",
     Make<CppMsgGuiEvent>(
         [](auto& m)
         {
             m.set_nctrlid(1100);
             m.set_neventtype(7);
             m.add_infos("login");
         }),
     "08 CC 08 10 07 1A 05 6C 6F 67 69 6E", true},
    {"CppMsgGuiEvent without event type is not initialised", Make<CppMsgGuiEvent>([](auto& m) { m.set_nctrlid(1); }),
     "08 01", false},
    {"CppMsgLoadScene",
     Make<CppMsgLoadScene>(
         [](auto& m)
         {
             m.set_nsceneid(3);
             m.set_bwithoutui(true);
         }),
     "08 03 10 01", true},

    // Main-scene bridge messages.
    {"CppMsgPassportInfo at defaults is empty", Make<CppMsgPassportInfo>([](auto&) {}), "", true},
    {"CppMsgPassportInfo all fields",
     Make<CppMsgPassportInfo>(
         [](auto& m)
         {
             m.set_passportname("a");
             m.set_state(CppMsgPassportInfo::PASSPORT_INVALID);
             m.set_biscurrpassport(true);
             m.set_bhadsecuritykey(false);
             m.set_bgamelock(true);
         }),
     "0A 01 61 10 01 18 01 20 00 28 01", true},
    {"CppMsgPassportInfoList empty is zero bytes", Make<CppMsgPassportInfoList>([](auto&) {}), "", true},
    {"CppMsgPassportInfoList one entry",
     Make<CppMsgPassportInfoList>([](auto& m) { m.add_infos()->set_passportname("a"); }), "0A 03 0A 01 61", true},
    {"CppMsgKickOff negative timestamp",
     Make<CppMsgKickOff>(
         [](auto& m)
         {
             m.set_timestamp(-2);
             m.set_devicename("d");
         }),
     "08 FE FF FF FF FF FF FF FF FF 01 12 01 64", true},

    // Game-server bridge twins.
    {"CppMsgUserInfo 64-bit experience above 2^32 and the last fields",
     Make<CppMsgUserInfo>(
         [](auto& m)
         {
             m.set_nexp(0x100000000ull);
             m.set_dwtutorexp(-1);
             m.add_szbufss(std::string("\xC4\xE3", 2));
             m.add_szbufss("");
             m.set_id(1);
             m.set_nbestbattlelev(2);
         }),
     "38 80 80 80 80 10 40 FF FF FF FF FF FF FF FF FF 01 EA 04 02 C4 E3 EA 04 00 F0 04 01 F8 04 02", true},
    {"CppMsgPlayer status words unpacked and texts",
     Make<CppMsgPlayer>(
         [](auto& m)
         {
             m.set_id(0);
             m.add_dwstatus(1);
             m.add_dwstatus(0);
             m.set_npose(-1);
             m.set_ucuserlevel(0);
             m.set_idcarrytype(0);
             m.add_szbuf("n");
         }),
     "08 00 20 01 20 00 B8 01 FF FF FF FF FF FF FF FF FF 01 C0 01 00 90 05 00 9A 05 01 6E", true},
    {"CppMsgUserAttrib with no entries keeps the count",
     Make<CppMsgUserAttrib>(
         [](auto& m)
         {
             m.set_iduser(5);
             m.set_dwattributenum(0);
         }),
     "08 05 10 00", true},
    {"CppMsgUserAttrib entries",
     Make<CppMsgUserAttrib>(
         [](auto& m)
         {
             auto* a = m.add_auserattrib();
             a->set_dwtype(1);
             a->set_dwdata(2);
         }),
     "1A 04 08 01 10 02", true},
    {"CppMsgResumePlayer",
     Make<CppMsgResumePlayer>(
         [](auto& m)
         {
             m.set_idaccount(1);
             m.set_uslevel(2);
             m.set_usprofession(3);
             m.set_uccanregisterdragonride(0);
             m.set_szname("\xB0\xA1");
         }),
     "08 01 10 02 18 03 20 00 2A 02 B0 A1", true},
    {"CppMsgConnect",
     Make<CppMsgConnect>(
         [](auto& m)
         {
             m.set_dwdata(7);
             m.set_szinfo("");
             m.set_idaccount(9);
         }),
     "08 07 42 00 48 09", true},
    {"CppMsgServerInfo native side writes zeros",
     Make<CppMsgServerInfo>(
         [](auto& m)
         {
             m.set_unactiontype(0);
             m.set_dwserversystemtime(-1);
             m.set_dwservertimezone(0);
         }),
     "08 00 10 FF FF FF FF FF FF FF FF FF 01 18 00", true},
    {"CppMsgRoleSelect",
     Make<CppMsgRoleSelect>(
         [](auto& m)
         {
             m.set_idaccount(1);
             m.set_idauthoaccount(2);
         }),
     "08 01 10 02", true},
    {"CppMsgAction2 last fields",
     Make<CppMsgAction2>(
         [](auto& m)
         {
             m.set_ustargetposy(1);
             m.add_szbuf("");
             m.set_usposx(2);
             m.set_usposy(3);
         }),
     "48 01 52 00 58 02 60 03", true},
    {"CppMsgMsgAction signed data and last field",
     Make<CppMsgMsgAction>(
         [](auto& m)
         {
             m.set_dwcrc(1);
             m.set_idata(-1);
             m.set_bsucdone(1);
             m.set_dwtimestamp(4);
         }),
     "08 01 60 FF FF FF FF FF FF FF FF FF 01 68 01 90 01 04", true},
    {"CppMsgDataArray element kinds",
     Make<CppMsgDataArray>(
         [](auto& m)
         {
             m.set_ucaction(1);
             m.set_ucamout(1);
             m.add_ucchar(255);
             m.add_cchar(0xFFFFFFFFu);
             m.add_usshort(65535);
             m.add_sshort(0xFFFF8000u);
             m.add_dwlong(0xFFFFFFFFull);
             m.add_nlong(-1);
             m.add_u64long(0x100000000ull);
         }),
     "08 01 10 01 18 FF 01 20 FF FF FF FF 0F 28 FF FF 03 30 80 80 FE FF 0F 38 FF FF FF FF 0F "
     "40 FF FF FF FF FF FF FF FF FF 01 48 80 80 80 80 10",
     true},
    {"CppMsgBattleLevAttrib nested lists",
     Make<CppMsgBattleLevAttrib>(
         [](auto& m)
         {
             m.set_btprof(1);
             m.mutable_stulist()->set_btuserlev(2);
             m.mutable_stulistex()->set_ussynrank(3);
             m.add_infos("t");
             m.set_btaction(4);
         }),
     "08 01 1A 03 C8 01 02 22 02 68 03 2A 01 74 30 04", true},
    {"CppMsgBattleLevList_t signed fields",
     Make<CppMsgBattleLevList_t>(
         [](auto& m)
         {
             m.set_skernelstarlev(-1);
             m.set_sother(1);
         }),
     "98 01 FF FF FF FF FF FF FF FF FF 01 C0 01 01", true},
    {"CppMsgBattleLevListEx_t",
     Make<CppMsgBattleLevListEx_t>(
         [](auto& m)
         {
             m.set_bttotemoffer(1);
             m.set_ntemp(-1);
         }),
     "08 01 30 FF FF FF FF FF FF FF FF FF 01", true},
    {"CppMsgName",
     Make<CppMsgName>(
         [](auto& m)
         {
             m.set_dwdata(0x00020001u);
             m.set_usposx(1);
             m.set_usposy(2);
             m.set_ustype(3);
             m.add_szbufs("a");
             m.set_idtarget(0x00020001u);
         }),
     "08 81 80 08 10 01 18 02 20 03 2A 01 61 30 81 80 08", true},
    {"CppMsgTalk",
     Make<CppMsgTalk>(
         [](auto& m)
         {
             m.set_untxtattribute(2000);
             m.add_szbufs("a");
             m.add_szbufs("b");
             m.set_dwwordscolor(1);
         }),
     "08 D0 0F 32 01 61 32 01 62 38 01", true},
    {"CppMsgMessageList",
     Make<CppMsgMessageList>(
         [](auto& m)
         {
             m.set_usindex(-1);
             auto* entry = m.add_tmessages();
             entry->set_szname("n");
             entry->set_idmessage(5);
             m.set_npageno(2);
         }),
     "08 FF FF FF FF FF FF FF FF FF 01 1A 05 1A 01 6E 30 05 20 02", true},
    {"CppMsgQueryInfo",
     Make<CppMsgQueryInfo>(
         [](auto& m)
         {
             m.set_dwdata(1);
             m.set_ucaction(1);
             m.set_usquerytype(13);
             m.add_szbuf("a");
         }),
     "10 01 18 01 20 0D 2A 01 61", true},
    {"CppMsgItem shares record bytes in several fields",
     Make<CppMsgItem>(
         [](auto& m)
         {
             m.set_id(1);
             m.set_u20expprecent(0xFFFFF);
             m.set_ucpaytype(2);
             m.set_usapplyposy(3);
         }),
     "08 01 38 FF FF 3F 70 02 88 01 03", true},
    {"CppMsgItemInfo nData as uint32 is a five-byte varint",
     Make<CppMsgItemInfo>(
         [](auto& m)
         {
             m.set_idowner(1);
             m.set_ndata(0xFFFFFFFFu);
             m.set_dwgemattr(2);
             m.add_szbufs(std::string("\x80", 1));
             m.add_szbufs("");
         }),
     "08 01 70 FF FF FF FF 0F F0 01 02 FA 01 01 80 FA 01 00", true},
    {"CppMsgItemInfoEx nData as int32 is a ten-byte varint",
     Make<CppMsgItemInfoEx>(
         [](auto& m)
         {
             m.set_id(1);
             m.set_ndata(-1);
             m.set_nextraaddi(-2);
             m.set_dwdataex(3);
             m.add_szbuf("x");
         }),
     "08 01 78 FF FF FF FF FF FF FF FF FF 01 E0 01 FE FF FF FF FF FF FF FF FF 01 F0 01 03 FA 01 01 78", true},
    {"CppMsgItemAttrib",
     Make<CppMsgItemAttrib>(
         [](auto& m)
         {
             m.set_iditem(1);
             m.set_dwattributenum(3);
             auto* a = m.add_setitemattrib();
             a->set_ucattributetype(1);
             a->set_dwattributedata(2);
         }),
     "08 01 10 03 1A 04 08 01 10 02", true},
    {"CppMsgPackage with an item whose texts are strings",
     Make<CppMsgPackage>(
         [](auto& m)
         {
             m.set_id(1);
             m.set_iditem(2);
             auto* item = m.add_setiteminfo();
             item->set_szforgename("f");
             item->set_szname("n");
             item->set_dwdata(3);
             item->set_szwoman("w");
         }),
     "08 01 40 02 4A 0F D2 01 01 66 DA 01 01 6E E0 01 03 F2 01 01 77", true},
    {"CppMsgTvrPackage negative page index",
     Make<CppMsgTvrPackage>(
         [](auto& m)
         {
             m.set_id(1);
             m.set_ipageindex(-1);
             m.add_settvrinfo()->set_szname(std::string("\xC4\xE3", 2));
             m.set_iditem(4);
         }),
     "08 01 18 FF FF FF FF FF FF FF FF FF 01 42 05 EA 02 02 C4 E3 48 04", true},
    {"CppMsgTvrInfo_ST 64-bit values",
     Make<CppMsgTvrInfo_ST>(
         [](auto& m)
         {
             m.set_i64exp(0x100000000ll);
             m.set_i64godstrength(-1);
             m.set_m_dwspecialflag2(1);
             m.set_dwlook(2);
         }),
     "68 80 80 80 80 10 B0 02 FF FF FF FF FF FF FF FF FF 01 F0 02 01 F8 02 02", true},
    {"CppMsgTavrelAttrib",
     Make<CppMsgTavrelAttrib>(
         [](auto& m)
         {
             m.set_iduser(1);
             m.set_idtavrel(2);
             m.set_dwattributenum(0);
             auto* a = m.add_settavrelattrib();
             a->set_dwtype(3);
             a->set_dwdata(4);
         }),
     "08 01 10 02 18 00 22 04 08 03 10 04", true},
    {"CppMsgOfficialTvr",
     Make<CppMsgOfficialTvr>(
         [](auto& m)
         {
             m.set_ndata(-1);
             m.set_ustype(4);
             m.set_usamount(0);
             auto* t = m.add_setiteminfo();
             t->set_ntype(-1);
             t->set_szname("a");
         }),
     "08 FF FF FF FF FF FF FF FF FF 01 10 04 18 00 22 0F 20 FF FF FF FF FF FF FF FF FF 01 82 01 01 61", true},
    {"CppMsgFriend",
     Make<CppMsgFriend>(
         [](auto& m)
         {
             m.set_ucaction(12);
             m.set_szname("a");
             m.set_nstatus(-1);
             m.set_idfriend(5);
         }),
     "10 0C 3A 01 61 50 FF FF FF FF FF FF FF FF FF 01 58 05", true},
    {"CppMsgFriendInfo",
     Make<CppMsgFriendInfo>(
         [](auto& m)
         {
             m.set_spk(-1);
             m.set_szmate("m");
             m.set_idfriend(1);
         }),
     "20 FF FF FF FF FF FF FF FF FF 01 32 01 6D 68 01", true},
    {"CppMsgContactPerson",
     Make<CppMsgContactPerson>(
         [](auto& m)
         {
             m.set_isuser(1);
             m.set_szbuf("a");
         }),
     "08 01 22 01 61", true},
    {"CppMsgContactPersonInfo",
     Make<CppMsgContactPersonInfo>(
         [](auto& m)
         {
             m.set_szmate("m");
             m.set_idcontactperson(2);
         }),
     "52 01 6D 58 02", true},
    {"CppMsgQueryBuiFriend",
     Make<CppMsgQueryBuiFriend>(
         [](auto& m)
         {
             m.set_usaction(6);
             m.set_idtarget(0);
             m.set_idsubuser(0);
         }),
     "08 06 10 00 18 00", true},
    {"CppMsgPartner",
     Make<CppMsgPartner>(
         [](auto& m)
         {
             m.set_idsubuser(1);
             auto* p = m.mutable_infopartner();
             p->set_nremainhour(-1);
             p->set_bharl(1);
             m.set_usaction(6);
         }),
     "08 01 1A 0D 10 FF FF FF FF FF FF FF FF FF 01 40 01 20 06", true},
    {"CppMsgSchoolMember count differs from the list",
     Make<CppMsgSchoolMember>(
         [](auto& m)
         {
             m.set_ucamount(3);
             auto* member = m.add_setmembers();
             member->set_szname("a");
             member->set_njoindate(-1);
             member->set_bharl(1);
             m.set_ucaction(2);
         }),
     "08 03 12 12 0A 01 61 80 01 FF FF FF FF FF FF FF FF FF 01 A0 01 01 18 02", true},
    {"CppMsgFamily",
     Make<CppMsgFamily>(
         [](auto& m)
         {
             m.set_usaction(16);
             m.set_idtarget(1);
             m.set_nrank(-1);
             m.add_szbuf("f");
         }),
     "08 10 10 01 20 FF FF FF FF FF FF FF FF FF 01 2A 01 66", true},
    {"CppMsgFamilyAttrInfo ids unpacked",
     Make<CppMsgFamilyAttrInfo>(
         [](auto& m)
         {
             m.add_szname("n");
             m.add_szleader("l");
             m.set_nuserproffer(-1);
             m.add_dwid(1);
             m.add_dwid(2);
             m.add_dwid(3);
         }),
     "1A 01 6E 2A 01 6C 78 FF FF FF FF FF FF FF FF FF 01 88 01 01 88 01 02 88 01 03", true},
    {"CppMsgSyndicate",
     Make<CppMsgSyndicate>(
         [](auto& m)
         {
             m.set_idtarget(1);
             m.set_dwdata(1);
             m.add_szbufs("s");
             m.set_usaction(14);
         }),
     "08 01 10 01 32 01 73 38 0E", true},
    {"CppMsgSyndicateAttributeInfo 64-bit and last fields",
     Make<CppMsgSyndicateAttributeInfo>(
         [](auto& m)
         {
             m.set_n64syndicatefund(-1);
             m.set_szleader("l");
             m.set_u64sacredtitlemask(0x100000000ull);
             m.set_ucaltarlev(1);
         }),
     "18 FF FF FF FF FF FF FF FF FF 01 AA 01 01 6C C0 01 80 80 80 80 10 D8 01 01", true},
    {"CppMsgSynMemberInfo request carries the name",
     Make<CppMsgSynMemberInfo>(
         [](auto& m)
         {
             m.set_szname("a");
             m.set_usrank(1);
         }),
     "32 01 61 60 01", true},
    {"CppMsgSynProfferAttrib",
     Make<CppMsgSynProfferAttrib>(
         [](auto& m)
         {
             m.set_iduser(1);
             auto* a = m.add_setprofferattribs();
             a->set_usattributetype(2);
             a->set_nattributedata(-1);
         }),
     "08 01 1A 0D 08 02 10 FF FF FF FF FF FF FF FF FF 01", true},

};

INSTANTIATE_TEST_SUITE_P(Bridge, GoldenBytes, ::testing::ValuesIn(kBridgeCases), GoldenCaseName);

} // namespace
