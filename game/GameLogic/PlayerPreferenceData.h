// The values the native logic library asks the behaviours to keep for it, in the platform
// preferences: a save request (bridge id 119) stores one, a read request (120) answers with it
// (bridge id 8). The texts travel as UTF-16 little-endian bytes; a value of an odd byte count
// comes back byte for byte.
#pragma once

#include <memory>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgKeyBytesPair;
class CppMsgStrInfo;
} // namespace Behaviours
} // namespace CppMsg

namespace GameLogic
{
class PlayerPreferenceData
{
public:
    // Joins the bridge's handler table; a second call adds nothing.
    static void Register();
    static void Unregister();
    static void RecvSaveReq(std::shared_ptr<CppMsg::CppMsgKeyBytesPair> pair);
    // An empty list is ignored.
    static void GetInfo(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
};
} // namespace GameLogic
