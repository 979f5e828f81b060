#pragma once
// The text script of the simulated game server, one directive a line ('#' starts a comment):
//   account <id> <connect value>           what the connect request (1052) must carry
//   user <id>                              the signed-in character's user id
//   changecode <frames> <code|auto>        the client's new send code after that many frames
//                                          (auto: the game login's check value of the account)
//   maxframe <bytes>                       longest client frame taken (8 to 65535)
//   split <bytes> <pause ms>               output in writes of at most that many bytes
//   afterlogin <id> <hex>                  a record pushed once the connect was accepted
//   tick <value>, challenge <value>        a tick or a verification challenge sent after those
//   reply <request id> <reply id> <hex>    answer each request of that id with this record
//   variant <id> toclient|fromclient <offset> <extra> [<count offset> <count width>
//           <list start> <entry size>]     a variant layout (filler bytes at offset)
//   hero, item, friend, legionmember, talk, worldpost, talkecho, tickevery, tickpause
//                                          named records and ticks, see GameSimRecords.h
// Numbers are decimal or 0x hexadecimal; hex bytes may be "-" for none.
#include <string>

namespace GameServerSim
{

struct GameSimSettings;

// false with a message on the first malformed line.
bool ReadGameScript(const std::string& text, GameSimSettings& settings, std::string& error);

} // namespace GameServerSim
