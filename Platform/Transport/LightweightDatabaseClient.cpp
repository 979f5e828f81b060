/*
 * Packs database requests into a BitStream, sends them through the attached peer, and unpacks such
 * a stream into a request again. UpdateRow, QueryTable and RemoveRow each fill a DatabaseRequest
 * and hand it to SendRequest, which serialises it with Write. The stream carries no field names,
 * so Write and Read must keep the same order and widths.
 */
#include "Platform/Transport/LightweightDatabaseClient.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"

namespace PeerKit
{
namespace
{
void WriteShortString(BitStream& out, const std::string& text)
{
    // The length travels in one byte, so longer text is cut: 300 characters go out as the length
    // 255 and the first 255 bytes.
    const size_t length = text.size() < 255 ? text.size() : 255;
    out.Write(static_cast<uint8_t>(length));
    out.Write(text.data(), length);
}

bool ReadShortString(BitStream& in, std::string& text)
{
    uint8_t length = 0;
    if (!in.Read(length))
        return false;
    // The text is resized before its bytes are checked, so after a false return its content must
    // not be used.
    text.resize(length);
    return in.Read(text.data(), length);
}
} // namespace

void DatabaseRequest::Write(BitStream& out) const
{
    out.Write(id);
    WriteShortString(out, protocol);
    WriteShortString(out, table);
    WriteShortString(out, password);
    out.Write(updateMode);
    // Flags take a whole byte, because a bool would be written as a single bit and push the
    // following fields off the byte boundary.
    out.Write(static_cast<uint8_t>(hasRowId ? 1 : 0));
    // Written even when hasRowId is false, which keeps the layout fixed for Read.
    out.Write(rowId);
    out.Write(static_cast<uint8_t>(cells.size()));
    for (const DatabaseCellUpdate& update : cells)
    {
        WriteShortString(out, update.columnName);
        out.Write(update.columnType);
        out.Write(static_cast<uint8_t>(update.cell.isSet ? 1 : 0));
        if (update.columnType == TableCell::kNumeric)
            out.Write(update.cell.number);
        else
        {
            out.Write(static_cast<uint32_t>(update.cell.bytes.size()));
            out.Write(update.cell.bytes.data(), update.cell.bytes.size());
        }
    }
}

bool DatabaseRequest::Read(BitStream& in)
{
    uint8_t rowFlag = 0;
    uint8_t count = 0;
    // Reading starts at the protocol, so the caller must already have consumed the id that Write
    // puts first. A false return can leave the request partly filled.
    if (!ReadShortString(in, protocol) || !ReadShortString(in, table) || !ReadShortString(in, password) ||
        !in.Read(updateMode) || !in.Read(rowFlag) || !in.Read(rowId) || !in.Read(count) || count > Table::kMaxColumns)
        return false;
    hasRowId = rowFlag != 0;
    cells.resize(count);
    for (DatabaseCellUpdate& update : cells)
    {
        uint8_t set = 0;
        if (!ReadShortString(in, update.columnName) || update.columnName.size() > Table::kMaxColumnName ||
            !in.Read(update.columnType) || update.columnType > TableCell::kBinary || !in.Read(set))
            return false;
        update.cell.isSet = set != 0;
        if (update.columnType == TableCell::kNumeric)
        {
            if (!in.Read(update.cell.number))
                return false;
            continue;
        }
        uint32_t length = 0;
        // Checked before the resize, so a length from the stream cannot cause an allocation larger
        // than the data behind it: with 80 unread bits, 11 is refused and 10 passes.
        if (!in.Read(length) || length > in.GetNumberOfUnreadBits() / 8)
            return false;
        update.cell.bytes.resize(length);
        if (!in.Read(update.cell.bytes.data(), length))
            return false;
    }
    return true;
}

bool LightweightDatabaseClient::SendRequest(const DatabaseRequest& request, const SystemAddress& target)
{
    if (m_Peer == nullptr)
        return false;
    BitStream out;
    request.Write(out);
    return m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& protocol, const std::string& table,
                                          const std::string& password, uint8_t updateMode, bool hasRowId,
                                          uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells,
                                          const SystemAddress& target)
{
    DatabaseRequest request;
    request.id = ID_DATABASE_UPDATE_ROW;
    request.protocol = protocol;
    request.table = table;
    request.password = password;
    request.updateMode = updateMode;
    request.hasRowId = hasRowId;
    request.rowId = rowId;
    request.cells = cells;
    return SendRequest(request, target);
}

bool LightweightDatabaseClient::QueryTable(const std::string& protocol, const std::string& table,
                                           const std::string& password, const SystemAddress& target)
{
    DatabaseRequest request;
    request.id = ID_DATABASE_QUERY_REQUEST;
    request.protocol = protocol;
    request.table = table;
    request.password = password;
    return SendRequest(request, target);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, const std::string& password, uint32_t rowId,
                                          const SystemAddress& target)
{
    DatabaseRequest request;
    // The protocol is not set here, yet it still goes out as a zero length byte, since Write has
    // no optional fields before the cells.
    request.id = ID_DATABASE_REMOVE_ROW;
    request.table = table;
    request.password = password;
    request.hasRowId = true;
    request.rowId = rowId;
    return SendRequest(request, target);
}
} // namespace PeerKit
