#pragma once
// The client's half of the wire, written out by hand for the server's own tests: frames signed
// with the session and time stamps the client holds, both cipher streams, and the key exchange
// (the reply re-keys both streams; a granted session is taken from the login result).
#include "ErrorMsg.pb.h"
#include "LogicCpp/Network/WireSettings.h"
#include "Login.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimCrypto.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AppServerSim::Testing
{

inline void PutU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void PutI64(std::string& out, int64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i)));
}

// A server frame as the client sees it after deciphering: length, id, payload.
inline std::string ServerFrame(uint16_t id, const std::string& payload)
{
    std::string frame;
    PutU16(frame, static_cast<uint16_t>(payload.size() + 4));
    PutU16(frame, id);
    return frame + payload;
}

class SimTestClient
{
public:
    explicit SimTestClient(std::string deviceSn)
        : m_Sn(std::move(deviceSn)), m_Out(SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed)),
          m_In(SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed))
    {
    }

    // What the client signs with; a test sets it to sign as a faulty client would.
    std::string session;
    int64_t serverStamp = 0;
    int64_t clientStamp = 0;

    // A signed, enciphered frame.
    std::string Frame(uint16_t id, const std::string& payload)
    {
        std::string input = payload;
        PutU16(input, id);
        input += session + m_Sn;
        PutI64(input, serverStamp);
        PutI64(input, clientStamp);
        std::string frame;
        PutU16(frame, static_cast<uint16_t>(payload.size() + 20));
        PutU16(frame, id);
        frame += SimMd5(reinterpret_cast<const uint8_t*>(input.data()), input.size()) + payload;
        m_Out.Encrypt(reinterpret_cast<uint8_t*>(frame.data()), frame.size());
        return frame;
    }

    // The key-exchange request (id 1); phone set as a client with a stored login sends it.
    std::string KeyExchange(uint64_t privateValue, int64_t stamp, const std::string& phone = std::string())
    {
        m_Private = privateValue;
        clientStamp = stamp;
        MsgKeyExchangeC2S request;
        request.set_clienttimestamp(stamp);
        request.set_publickey(static_cast<int64_t>(SimPowMod(5, privateValue)));
        if (!phone.empty())
            request.set_phoneno(phone);
        request.set_mode(1);
        return Frame(1, request.SerializeAsString());
    }

    // Deciphers the server's bytes frame by frame (a frame may re-key the stream after it)
    // and returns the whole frames; an incomplete one waits for the next call.
    std::vector<SimFrame> Take(const std::string& cipherBytes)
    {
        m_Pending += cipherBytes;
        std::vector<SimFrame> frames;
        while (m_Pending.size() >= 4)
        {
            std::string header = m_Pending.substr(0, 4);
            SimCipher probe = m_In;
            probe.Decrypt(reinterpret_cast<uint8_t*>(header.data()), 4);
            const size_t length = static_cast<uint8_t>(header[0]) | (static_cast<uint8_t>(header[1]) << 8);
            if (length < 4 || m_Pending.size() < length)
                break;
            std::string bytes = m_Pending.substr(0, length);
            m_Pending.erase(0, length);
            m_In.Decrypt(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
            SimFrame frame;
            frame.id = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2]) | (static_cast<uint8_t>(bytes[3]) << 8));
            frame.payload = bytes.substr(4);
            Follow(frame);
            frames.push_back(frame);
        }
        return frames;
    }

private:
    void Follow(const SimFrame& frame)
    {
        if (frame.id == 2)
        {
            MsgKeyExchangeS2C reply;
            reply.ParsePartialFromString(frame.payload);
            serverStamp = reply.servertimestamp();
            const uint64_t secret = SimDhSecret(m_Private, static_cast<uint64_t>(reply.publickey()));
            const uint32_t code1 = static_cast<uint32_t>(secret >> 32), code2 = static_cast<uint32_t>(secret);
            m_Out = code1 == 0 ? SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed) : SimCipher::FromCodes(code1, code2);
            m_In = m_Out;
        }
        else if (frame.id == 9)
        {
            MsgLoginResultS2C result;
            if (result.ParsePartialFromString(frame.payload))
                session = result.returnvalue().errcode() == 0 ? result.session() : std::string();
        }
    }

    std::string m_Sn;
    SimCipher m_Out;
    SimCipher m_In;
    uint64_t m_Private = 1;
    std::string m_Pending;
};

} // namespace AppServerSim::Testing
