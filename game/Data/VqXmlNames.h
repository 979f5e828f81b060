// The element names of the server lists and of the recent-login file, and that file's name.
// Bundled server lists and files written by earlier versions use these; never rename one.
#pragma once

namespace Data::VqXmlNames
{
constexpr const char* kRoot = "ServerList";
constexpr const char* kSection = "Section";
constexpr const char* kServer = "Server";
// Children of a server; a section uses the first three and kSectionThird, kSectionFourth.
constexpr const char* kKey = "Key";
constexpr const char* kName = "Name";
constexpr const char* kSecond = "Alias";
constexpr const char* kSectionKey = "SectionKey";
constexpr const char* kThird = "Third";
constexpr const char* kFourth = "Fourth";
constexpr const char* kFifth = "Fifth";
constexpr const char* kNumber = "Number";
constexpr const char* kSixth = "Sixth";
constexpr const char* kSeventh = "Seventh";
constexpr const char* kGroupKey = "Group";
constexpr const char* kSectionThird = "Third";
constexpr const char* kSectionFourth = "Fourth";
// A recent-login record is a kServer element with kName, kSecond, kGroupKey and these.
constexpr const char* kRole = "Role";
constexpr const char* kUserId = "UserId";
constexpr const char* kLoginTime = "LoginTime";
constexpr const char* kRecordNumber = "RecordNumber";
// Below the persistent data path, the account's and the passport's folders.
constexpr const char* kRecentFileName = "/RecentLogin.xml";
} // namespace Data::VqXmlNames
