// The game's event ids. The numbers are the contract between the classes that broadcast an
// event and the views that listen to it; the comment gives each event's argument types.
#pragma once

#include <cstdint>

enum class MessageName : int32_t
{
    ChatInsertItem = 23,               // uint32_t item id
    ChatInsertPosition = 24,           // std::string position text
    TalkMsgReceived = 25,              // none
    PrivateChatRecorded = 26,          // none
    NormalChannelChatRecorded = 27,    // none
    ChatHistoryAdded = 28,             // none
    MessageListReceived = 29,          // uint16_t
    NameMsgSystemTip = 30,             // std::string
    NameMsgWorldChannel = 31,          // none
    GameServerChosen = 42,             // std::string
    ConnectServerFinish = 45,          // int network index, bool success, std::string reason
    ConnectLost = 46,                  // int network index
    LoggedOutOrPassportsReplaced = 47, // none
    GameServerConnectAnswered = 49,    // none
    TalkMsgTwoTexts = 50,              // std::string, std::string
    FriendAdded = 51,                  // friend record
    SchoolMemberAdded = 52,            // school-member record
    PartnerAdded = 53,                 // partner record
    ContactAdded = 54,                 // contact record
    EnemyAdded = 55,                   // enemy record
    LegionMemberChanged = 56,          // none
    FriendOnlineChanged = 57,          // friend record
    SchoolMemberOnlineChanged = 58,    // school-member record
    PartnerOnlineChanged = 59,         // partner record
    ContactOnlineChanged = 60,         // contact record
    EnemyOnlineChanged = 61,           // enemy record
    LegionMemberInfoSet = 63,          // legion-member record
    TalkMsgNameNumber = 64,            // std::string, uint32_t
    SocialListButton = 65,             // Vector3 position, std::string name, bool
    PrivateChatRequested = 66,         // std::string
    SocialViewInt = 67,                // int
    TalkMsgKindA = 68,                 // none
    TalkMsgKindB = 69,                 // none
    LegionAttributesReceived = 70,     // none
    SocialViewText = 71,               // std::string
    LegionContributionReceived = 72,   // uint32_t, on both sides
    LegionMessageReceived = 73,        // std::string
    MarketSaleItemClicked = 74,        // Item, int
    MarketBoothItemClicked = 75,       // uint32_t
    BoothName = 76,                    // CppMsgName
    ItemInfoExReceived = 77,           // CppMsgItemInfoEx
    BoothRefresh = 78,                 // none
    PetAttributesReceived = 79,        // bool
    PassportListChanged = 80,          // none
    SafetyCheckSaved = 81,             // std::string passport
    ConnectionLogReceived = 82,        // std::string
    NovelPanelFlag = 83,               // bool
    NovelContentRequested = 84,        // bool, uint32_t, uint16_t
    NovelContentAnswered = 85,         // bool, uint32_t, uint16_t
    NovelTitleChanges = 86,            // novel title
    NovelTexture = 89,                 // texture
    NovelDownloadFinished = 90,        // uint32_t, uint16_t
    NovelSettingChanged = 91,          // novel setting kind
    ItemPackageReceived = 92,          // int
    PetMergeChanged = 93,              // pet-merge notice
    PetPackageChanged = 94,            // pet-package notice
    PointsChanged = 95,                // none
    PointsMallItems = 96,              // int
    PlayerWindowChanged = 97,          // int
    MessageComposerAction = 98,        // int
};
