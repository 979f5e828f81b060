// Helpers of the connection tests: the bus events a connection raises, a managed handler that
// records what it got, string-list frames, the peer's cipher and an update loop.
#pragma once

#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/Tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Network::Testing
{
// What the connections raised on the event bus.
struct Events
{
    std::vector<std::pair<bool, std::string>> results;
    int lost = 0;
    int index = -2;

    void OnResult(int netIndex, bool ok, std::string reason)
    {
        index = netIndex;
        results.emplace_back(ok, std::move(reason));
    }
    void OnLost(int) { ++lost; }
};

// What a connection's managed handler table received: the ids (which StrFrame writes at the
// start of the string) and the strings' lengths.
struct Received
{
    std::vector<int16_t> ids;
    std::vector<size_t> lengths;
    void OnStr(std::shared_ptr<CppMsg::CppMsgStrInfo> msg)
    {
        ASSERT_EQ(msg->infos.size(), 1u);
        ids.push_back(static_cast<int16_t>(std::stoi(msg->infos[0])));
        lengths.push_back(msg->infos[0].size());
    }
    void Listen(NetWorkLogic& net, int16_t id)
    {
        net.GetMsgHandlerMgr().RegisterDelegate<CppMsg::CppMsgStrInfo>(
            id, HandleMsgDelegate<CppMsg::CppMsgStrInfo>::Bind<&Received::OnStr>(this));
    }
};

// A frame whose body is a string list with one string of the given length that starts with the
// id (a body of length + 2 bytes for strings under 128 bytes).
inline std::vector<uint8_t> StrFrame(uint16_t id, size_t length)
{
    CppMsg::CppMsgStrInfo msg;
    std::string text = std::to_string(id);
    text.resize(std::max(length, text.size()), 's');
    msg.infos.push_back(text);
    const std::string body = AOTDataConfig().SerializeMessage(msg);
    const size_t total = body.size() + 4;
    std::vector<uint8_t> frame(total);
    frame[0] = static_cast<uint8_t>(total);
    frame[1] = static_cast<uint8_t>(total >> 8);
    frame[2] = static_cast<uint8_t>(id);
    frame[3] = static_cast<uint8_t>(id >> 8);
    std::copy(body.begin(), body.end(), frame.begin() + 4);
    return frame;
}

// Listens to events 45 and 46 for as long as it lives.
struct BusEvents : Events
{
    BusEvents()
    {
        MessageHelper::AddListener(MessageName::ConnectServerFinish,
                                   MessageHandler<int, bool, std::string>::Bind<&Events::OnResult>(this));
        MessageHelper::AddListener(MessageName::ConnectLost, MessageHandler<int>::Bind<&Events::OnLost>(this));
    }
    ~BusEvents()
    {
        MessageHelper::RemoveListener(MessageName::ConnectServerFinish,
                                      MessageHandler<int, bool, std::string>::Bind<&Events::OnResult>(this));
        MessageHelper::RemoveListener(MessageName::ConnectLost, MessageHandler<int>::Bind<&Events::OnLost>(this));
    }
};

// Updates until the predicate holds (or only a hang could stop them).
template<class Predicate>
inline void UpdateUntil(NetWorkLogic& net, Predicate done)
{
    HangGuard::StepUntil(done,
                         [&]
                         {
                             net.Update();
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         });
}

// The peer's side of a fresh default cipher, as a connection installs on connect.
struct PeerCipher
{
    int slot = -1;
    PeerCipher() { slot = CreateEncryptor(GetEncryptorIndex(), 0, 0); }
    std::vector<uint8_t> Apply(std::vector<uint8_t> bytes, bool decrypt = false)
    {
        if (decrypt)
            Decrypt(slot, bytes.data(), static_cast<int>(bytes.size()));
        else
            Encrypt(slot, bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
};

} // namespace Network::Testing
