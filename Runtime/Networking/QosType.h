#pragma once
// The channel kinds of the transport: each kind's flag bits and the size of the head that every
// message of that kind carries inside a packet (channel id and length included).
#include <cstdint>

namespace Zarnet
{
enum QosType : uint8_t
{
    kQosUnreliable = 0,
    kQosUnreliableFragmented = 1,
    kQosUnreliableSequenced = 2,
    kQosReliable = 3,
    kQosReliableFragmented = 4,
    kQosReliableSequenced = 5,
    kQosStateUpdate = 6,
    kQosReliableStateUpdate = 7,
    kQosAllCostDelivery = 8,
    kQosTypeCount = 9,
};

enum QosFlags : uint8_t
{
    kQosFlagReliable = 0x01,
    kQosFlagFragmented = 0x02,
    kQosFlagStateUpdate = 0x04,
    kQosFlagSequenced = 0x08,
    kQosFlagAllCost = 0x10,
};

struct QosRow
{
    uint8_t type;
    uint8_t flags;
    uint8_t headSize;

    bool IsReliable() const { return (flags & kQosFlagReliable) != 0; }
    bool IsFragmented() const { return (flags & kQosFlagFragmented) != 0; }
    bool IsStateUpdate() const { return (flags & kQosFlagStateUpdate) != 0; }
    bool IsSequenced() const { return (flags & kQosFlagSequenced) != 0; }
    bool IsAllCost() const { return (flags & kQosFlagAllCost) != 0; }
};

// The row of a kind; an unknown value is logged and treated as unreliable.
const QosRow& convert_qos(uint8_t value);
} // namespace Zarnet
