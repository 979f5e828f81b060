#pragma once
// The text script of the TCP face, one directive a line ('#' starts a comment):
//   sn <device serial>                     the serial the client signs with
//   time <seconds>                         server time stamp of the key-exchange replies
//   now <seconds>                          the moment "now" names in the script's lines (the
//                                          clock's when the script is read, by default)
//   privkey <value>                        the server's private value of every key exchange
//                                          (decimal or 0x hex; 0 draws one each time)
//   maxframe <bytes>                       longest client frame taken (20 to 65535)
//   split <bytes> <pause ms>               output in writes of at most that many bytes
//   phone <number> <sms code> [session]    a known phone and its stored session
//   reply <request id> <reply id> <hex>    answer each request of that id with this frame
//   keyerr <code>                          error code of the key-exchange replies
//   passport <phone> <name> <state> [current] [key] [lock]
//                                          a passport of the phone's login, answering 13 with 14
//   exam <name> <errcode> [<logonLock> <idCard> <secKey> <secQuestion> <pwdLevel> <vip>
//        <accountLevel> [<phone> [<e-mail>]]]  the passport's safety check, answering 50 with 51
//   record <name> <channel> <ip> <server> <time> <device> <model>
//                                          a login of the passport, answering an incremental 107
//                                          with those of its channel newer than lastLogTime
//   lock <name> <status> <remain> <logonLock> [<safe code>]
//                                          the passport's game lock (0 off, 1 on, 2 on with a
//                                          safe code) and logon lock, answering 100 to 105, 40, 42
//   lockcode <request id> <code>           the next answer to 40, 42, 102 or 104 carries the code
//   locktime <seconds>                     how long a new game lock lasts
//   push, keepsession, learnsn        see SimPushes.h
//   authtoken                          see SimAuthTokens.h
//   qr, qrunknown, qrkey, qrconfirm   see SimQrLogin.h
//   game, gameonline                  see SimGameEntry.h
//   ("-" is the empty text)
// privkey, maxframe, split and now can also be given on the command line, which wins.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AppServerSim
{

class AppServer;
struct SimSettings;

// Script words: a decimal number within [low, high]; a decimal or "0x" hexadecimal u64; hex
// bytes ("-" for none).
bool ParseScriptNumber(const std::string& text, long long low, long long high, long long& value);
bool ParseScriptU64(const std::string& text, uint64_t& value);
bool ParseScriptHex(const std::string& text, std::string& bytes);
// Calls visit with the words of every non-empty line ('#' starts a comment); stops at the
// first false, with the line's number in error.
bool ForEachScriptLine(const std::string& text, std::string& error,
                       const std::function<bool(const std::vector<std::string>&)>& visit);

// Reads the settings lines of a script (sn to split) into settings; false with a message on
// the first malformed line.
bool ReadScriptSettings(const std::string& text, SimSettings& settings, std::string& error);
// One settings directive as words ({"maxframe", "200"}); false when it is malformed or not a
// setting. The command line passes its knobs through here too.
bool ReadSetting(const std::vector<std::string>& words, SimSettings& settings);
// Applies the phone, reply, keyerr and account-model lines to a server.
bool ApplyScript(const std::string& text, AppServer& server, std::string& error);

} // namespace AppServerSim
