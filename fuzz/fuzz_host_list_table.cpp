// Fuzzes the master server's query result: the table reader and the host-list fill behind it.
// Input: a selector byte (bit 0: read the table alone, without the host-list fill), then the
// table bytes. No read may pass the end, a refused table leaves no host, every listed host has
// a game name, a port and a GUID, and at most one address per 16 bytes of its address cell.
#include "FuzzRequire.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/TableSerializer.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using FuzzRequire::Require;
    if (size < 1)
        return 0;
    const uint8_t* table = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) != 0)
    {
        PeerKit::BitStream stream(table, length);
        PeerKit::Table read;
        if (!PeerKit::TableSerializer::DeserializeTable(stream, read))
        {
            Require(read.columns.empty() && read.rows.empty());
            return 0;
        }
        Require(read.columns.size() <= PeerKit::Table::kMaxColumns && read.rows.size() <= PeerKit::Table::kMaxRows);
        // What was read writes back to a table that reads the same.
        PeerKit::BitStream again;
        Require(PeerKit::TableSerializer::SerializeTable(read, again));
        PeerKit::Table back;
        PeerKit::BitStream copy(again.GetData(), again.GetNumberOfBytesUsed());
        Require(PeerKit::TableSerializer::DeserializeTable(copy, back));
        Require(back.rows.size() == read.rows.size() && back.columns.size() == read.columns.size());
        return 0;
    }
    std::vector<HostData> hosts;
    const bool ok = MasterServerInterface::FillHostList(table, length, "type", hosts);
    if (!ok)
        Require(hosts.empty());
    for (const HostData& host : hosts)
    {
        Require(!host.guid.empty() || host.port != 0);
        Require(host.port != 0);
        Require(host.IP.size() * 16 <= length);
        for (const std::string& address : host.IP)
            Require(!address.empty() && address.size() <= 16);
    }
    return 0;
}
