#pragma once
// The client of the lightweight database a master server keeps: rows of a named table are
// added or updated (with the server's row identifier once it has one), removed and queried.
// The answers come back as messages 78 (the table), 79 (no such table) and 80 (wrong password)
// for the application to read.
#include "Platform/Transport/PeerPlugin.h"
#include "Platform/Transport/SystemAddress.h"
#include "Platform/Transport/TableSerializer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PeerKit
{
class BitStream;

enum LightweightDatabaseMessage : uint8_t
{
    ID_DATABASE_UPDATE_ROW = 75,
    ID_DATABASE_QUERY_REQUEST = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
};

// One cell of a row update: the column it goes to, its type and its value.
struct DatabaseCellUpdate
{
    std::string columnName;
    uint8_t columnType = TableCell::kNumeric;
    TableCell cell;
};

// The request forms. Strings are a u8 length and bytes; the cell count is at most 64.
struct DatabaseRequest
{
    uint8_t id = 0;
    std::string protocol;
    std::string table;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<DatabaseCellUpdate> cells;

    void Write(BitStream& out) const;
    // False on malformed bytes (the identifier byte already read).
    bool Read(BitStream& in);
};

class LightweightDatabaseClient : public PluginInterface
{
public:
    void OnAttach(RakPeerInterface* peer) override { m_Peer = peer; }
    void OnDetach(RakPeerInterface*) override { m_Peer = nullptr; }

    bool UpdateRow(const std::string& protocol, const std::string& table, const std::string& password,
                   uint8_t updateMode, bool hasRowId, uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells,
                   const SystemAddress& target);
    bool QueryTable(const std::string& protocol, const std::string& table, const std::string& password,
                    const SystemAddress& target);
    bool RemoveRow(const std::string& table, const std::string& password, uint32_t rowId, const SystemAddress& target);

private:
    bool SendRequest(const DatabaseRequest& request, const SystemAddress& target);
    RakPeerInterface* m_Peer = nullptr;
};
} // namespace PeerKit
