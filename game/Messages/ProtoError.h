// Errors of the behaviours' message codec. Every failure ends the whole serialise or
// deserialise call; callers decide what to do with a half-written buffer (never use it).
#pragma once

#include <stdexcept>
#include <string>

class ProtoException : public std::runtime_error
{
public:
    enum class Kind
    {
        Format,            // truncated input, bad varint, field number 0, length past the end
        WireType,          // a known field with a wire type its type cannot take
        Enum,              // an enum value outside the declared ones
        InvalidCast,       // an object of the wrong class for a key
        UnexpectedSubtype, // an object of a class derived from the message class
        UnknownType,       // a type the serializer does not know
        NullElement,       // a null element in a repeated field
    };

    ProtoException(Kind kind, const std::string& what) : std::runtime_error(what), m_Kind(kind) {}
    Kind GetKind() const { return m_Kind; }

private:
    Kind m_Kind;
};
