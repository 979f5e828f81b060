/*
 * Cuts the received bytes into frames: a 4-byte header with length and id, low byte first, then a
 * body of length minus 4 bytes. A header is peeked and deciphered as soon as its 4 bytes are
 * there, while the body waits until the frame is whole. The deciphered values wait in the pending
 * fields between calls, and the header leaves the stream together with its body.
 */
#include "game/Network/NetFrameReader.h"

#include "game/Network/NetLog.h"
#include "game/Network/PacketException.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Network
{
NetFrameReader::Result NetFrameReader::ReadFrames(SPacket::SocketInstance::SocketInputStream& in,
                                                  const Decipher& decipher, const Dispatch& dispatch,
                                                  const std::function<bool()>& canProcess, const HeaderSeen& headerSeen)
{
    int dispatched = 0;
    for (;;)
    {
        if (canProcess && !canProcess())
            break;
        // Tested before the next header is touched, so a spent budget leaves no header pending.
        if (dispatched == m_Budget)
        {
            m_Budget += kBudgetStep;
            return Result::BudgetSpent;
        }
        int16_t id = m_PendingId;
        int16_t length = m_PendingLength;
        if (!m_HasPendingHeader)
        {
            uint8_t header[4];
            if (!in.Peek(header, 4))
                break;
            if (decipher)
                decipher(header, 4);
            // Bytes 0A 00 E8 03 read as length 10 and id 1000, which leaves 6 body bytes.
            length = static_cast<int16_t>(header[0] | header[1] << 8);
            id = static_cast<int16_t>(header[2] | header[3] << 8);
            // The header is deciphered now and cannot be read again: a length that cannot
            // describe a frame leaves the stream out of step for good.
            if (length < 4)
            {
                NetLog(NetLogLevel::Error,
                       "bad frame header: id " + std::to_string(id) + " length " + std::to_string(length));
                ClearPendingHeader();
                m_Budget = kInitialBudget;
                return Result::LostConnection;
            }
            if (headerSeen)
                headerSeen(id, length);
        }
        // The header was only peeked, so the stream's length still includes its 4 bytes.
        if (in.Length() < static_cast<uint32_t>(length))
        {
            m_HasPendingHeader = true;
            m_PendingId = id;
            m_PendingLength = length;
            break;
        }
        ClearPendingHeader();
        if (m_Body.size() < static_cast<size_t>(length))
            m_Body.assign(static_cast<size_t>(length), 0);
        // Dispatch also gets the buffer's capacity, so no bytes of an earlier, longer frame may
        // follow the body; at least 4 zero bytes do.
        std::fill(m_Body.begin(), m_Body.end(), 0);
        // Counted before the try, so a frame that fails uses up budget too.
        ++dispatched;
        try
        {
            if (!in.Skip(4))
                throw SPacket::PacketException::PacketReadError("id " + std::to_string(id) + " length " +
                                                                std::to_string(length));
            const int bodyLength = length - 4;
            if (bodyLength > 0)
            {
                in.Read(m_Body.data(), static_cast<uint32_t>(bodyLength));
                if (decipher)
                    decipher(m_Body.data(), bodyLength);
            }
            if (dispatch)
                dispatch(id, m_Body.data(), static_cast<int>(m_Body.size()), bodyLength);
        }
        catch (const std::exception& error)
        {
            NetLog(NetLogLevel::Debug, error.what());
        }
    }
    m_Budget = kInitialBudget;
    return Result::Drained;
}
} // namespace Network
