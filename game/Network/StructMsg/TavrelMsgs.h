// Companion creatures: attribute updates, the creature packages, storages and brood, the
// counsellor list and the queries behind pigeon-link items and creatures.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgTavrelAttrib;
class CppMsgTvrPackage;
class CppMsgOfficialTvr;
} // namespace Behaviours
} // namespace CppMsg

namespace GameLogic
{
class Item;
}

namespace Network::StructMsg
{
class MsgTavrelAttrib : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2037;
    static void RegisterHandler();
    static void SendMsg() {}
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgTavrelAttrib> msg);
    // Applies the message's attribute list to the creature; false when a type change failed
    // and the rest of the list was dropped.
    static bool SetItemInfo(GameLogic::Item& it, const CppMsg::CppMsgTavrelAttrib& msg);
};

class MsgTvrPackage : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1117;
    // Results of CheckInItem.
    static constexpr int kCheckInSent = 0;
    static constexpr int kCheckInStudying = 2;
    static constexpr int kCheckInMainSoulDestroying = 3;

    static void RegisterHandler();
    static void SendQueryList(uint32_t id, uint32_t type);
    static void QueryTvrBrood(uint32_t type, uint32_t id);
    static int CheckInItem(const GameLogic::Item& item, uint32_t type, uint32_t id);
    static void CheckOutItem(uint32_t itemId, uint32_t type, uint32_t id);
    static void CheckInTvrItem(uint32_t type, uint32_t id, uint32_t itemId);
    static void CheckOutTvrItem(uint32_t type, uint32_t id, uint32_t itemId);
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgTvrPackage> msg);

    // The creature of entry index as a new item; null when the entry is missing or its type
    // unknown.
    static std::shared_ptr<GameLogic::Item> FlashInfo(size_t index, const CppMsg::CppMsgTvrPackage& msg);
    static void SetPigeonMonsterInfo(const CppMsg::CppMsgTvrPackage& msg);
    static void SetRepoMonsterInfo(const CppMsg::CppMsgTvrPackage& msg);
    static void RemoveTvrItemFromStorage(const CppMsg::CppMsgTvrPackage& msg);
};

class MsgOfficialTvr : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1040;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgOfficialTvr> msg);
};

class MsgQueryInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1041;
    static void SendMsgQueryPigeonItemInfo(uint32_t id, const std::string& first, const std::string& second);
    static void SendMsgQueryPigeonMonsterInfo(uint32_t id, const std::string& first, const std::string& second);
};
} // namespace Network::StructMsg
