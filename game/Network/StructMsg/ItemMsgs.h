// The hero's items kept in step with the game server: full records, attribute changes, the
// warehouse, item actions (use, feeding, combining, remote booths) and extended records.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>

namespace CppMsg
{
// The inline namespace must be repeated here: a class declared directly in CppMsg would be a
// different type from the one in Behaviours.
inline namespace Behaviours
{
// Forward declarations are enough for the shared pointers in the signatures; code that reads the
// fields includes GameMessages.h.
class CppMsgItemInfo;
class CppMsgItemInfoEx;
class CppMsgItemAttrib;
class CppMsgPackage;
class CppMsgItem;
} // namespace Behaviours
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgItemInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1008;
    static void RegisterHandler();
    static void SendMsg() {}
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItemInfo> msg);
};

class MsgItemInfoEx : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1108;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItemInfoEx> msg);
};

// Changes single attributes of an item the hero already holds, and never creates one.
class MsgItemAttrib : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2045;
    static void RegisterHandler();
    static void SendMsg() {}
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItemAttrib> msg);
};

// The three requests only ask; the warehouse container changes when HandleStructMsg gets the
// server's message.
class MsgPackage : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1102;
    // Sent as the id of each warehouse request.
    static constexpr uint32_t kStorageId = 1980;
    // Text numbers handed to ZQ::ADD_MSG, not message ids.
    static constexpr int kCheckedInText = 30158;
    static constexpr int kCheckedOutText = 30159;
    static void RegisterHandler();
    static void QueryStoragePackage();
    static void CheckInItem(uint32_t itemId);
    static void CheckoutItem(uint32_t itemId);
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgPackage> msg);
};

class MsgItem : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1009;
    // The three texts take the creature's MonsterName as their argument.
    static constexpr int kEvolvedText = 30088;
    static constexpr int kFedText = 30086;
    static constexpr int kFedLevelUpText = 30087;
    static void RegisterHandler();
    // Passes its arguments straight into the message, with a as the id and b as the data, and
    // checks nothing.
    static void CreateForUseItem(uint32_t a, uint32_t b, uint16_t action, uint32_t target, uint16_t flag);
    static void EvoluveTavrel(uint32_t a, uint32_t b);
    static void FeedTvrByGift(uint32_t creatureId, uint32_t giftItemId);
    static void FeedTvrByEmoney(uint32_t creatureId, uint32_t amount);
    static void FeedTvrByExpBall(uint32_t creatureId, uint32_t ballItemId);
    static void FeedTvrByCrystal(uint32_t creatureId, uint32_t crystalItemId, bool keep);
    // Sends nothing unless the hero holds the item.
    static void ExpBallUseTime(uint32_t itemId);
    static void CombinItem(uint32_t a, uint32_t b);
    static void QueryRemoteBoothByNum(uint32_t boothNumber, bool alternative);
    static void QueryRemotePreBooth();
    static void QueryRemoteNextBooth();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItem> msg);
};
} // namespace Network::StructMsg
