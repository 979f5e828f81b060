// The exception the frame loop raises for a frame it cannot read.
#pragma once

#include <stdexcept>
#include <string>

namespace SPacket
{
class PacketException : public std::runtime_error
{
public:
    explicit PacketException(const std::string& message) : std::runtime_error(message) {}

    static PacketException PacketCreateError(const std::string& text)
    {
        return PacketException("packet create error: " + text);
    }
    static PacketException PacketExecuteError(const std::string& text)
    {
        return PacketException("packet execute error: " + text);
    }
    static PacketException PacketReadError(const std::string& text)
    {
        return PacketException("packet read error: " + text);
    }
};
} // namespace SPacket
