/*
 * Renders a loaded serialized file, with its load result and log, as one string: readable text or
 * a single JSON object. DumpSerializedFile writes the file's tables and then its objects; an
 * object's raw bytes are fetched and, when a type tree is known, handed to a
 * SerializedFieldWalker. The walker moves one read position forward through the bytes while
 * recursing down the tree, so the tree's order decides what the next bytes mean. A false return
 * unwinds that recursion and marks the object incomplete, and the dump continues with the next
 * object. All walkers draw on one node budget.
 */
#include "SerializedFileDump.h"

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/OrvaneGUID.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
std::string DumpQuoted(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c < 0x20 || c >= 0x7F)
        {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// A log entry as the engine's log hands it out, without the location it appends.
std::string DumpLogText(const std::string& entry)
{
    // Without the marker, find returns npos and substr keeps the whole entry.
    std::string text = entry.substr(0, entry.find("\n \n(Filename:"));
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Nodes one dump visits at most, over all objects of the file.
constexpr size_t kDumpNodeBudget = 1000000;

std::string DumpNumber(int64_t value)
{
    return std::to_string(value);
}

// Walks one object's bytes along its stored tree, writing "name: value" lines (text) or a
// JSON value. Values are read in the file's byte order.
class SerializedFieldWalker
{
public:
    // budget: nodes the whole dump may still visit, shared by every object of the file, so
    // objects that overlap or repeat cannot multiply the output.
    SerializedFieldWalker(const std::vector<uint8_t>& bytes, bool swap, bool json, size_t& budget)
        : m_Bytes(bytes), m_Budget(budget), m_Swap(swap), m_Json(json)
    {
    }

    // False when the bytes ended before the tree did.
    bool Walk(const TypeTreeIterator& node, int depth, std::string& out)
    {
        // Elements of size 0 consume no bytes: a budget of visited nodes bounds forged counts.
        if (m_Budget == 0)
            return false;
        // Charged on entry for every node visited, array elements included, so an array of 1000
        // integers costs 1001.
        --m_Budget;
        const TypeTreeNode& record = node.GetNode();
        const std::string type = node.Type() ? node.Type() : "";
        bool ok = true;
        // The order of these cases matters. An array node also has children and would otherwise be
        // walked as a structure, and a string has to be caught before the structure case, which
        // would list its characters one at a time.
        if (record.m_IsArray)
            ok = WalkArray(node, depth, out);
        else if (type == "string" && !node.Children().IsNull() && node.Children().GetNode().m_IsArray)
        {
            uint32_t count = 0;
            ok = Take(&count, 4);
            // The subtraction cannot wrap, because Take and Align never move the position past the
            // end.
            ok = ok && count <= m_Bytes.size() - m_Position;
            if (ok)
            {
                // Copied straight from the buffer rather than through Take, which would reverse
                // the characters in a file of the other byte order.
                out +=
                    Value(DumpQuoted(std::string(reinterpret_cast<const char*>(m_Bytes.data() + m_Position), count)));
                m_Position += count;
            }
            // The array child is never walked on its own here, so its alignment flag has to be
            // honoured by hand. A 5-character string at position 0 ends at 4 + 5 = 9, and aligning
            // moves on to 12, where the next field starts.
            if (ok && (node.Children().GetNode().m_MetaFlag & kAlignBytesFlag))
                Align();
        }
        else if (node.Children().IsNull())
            ok = WalkBasic(type, record.m_ByteSize, out);
        else
        {
            out += m_Json ? "{" : "\n";
            bool first = true;
            for (TypeTreeIterator child = node.Children(); ok && !child.IsNull(); child = child.Next())
            {
                if (m_Json)
                    out += std::string(first ? "" : ", ") + DumpQuoted(child.Name() ? child.Name() : "") + ": ";
                else
                    out += std::string(size_t(depth + 1) * 2 + 4, ' ') + (child.Name() ? child.Name() : "") + ": ";
                first = false;
                ok = Walk(child, depth + 1, out);
                // A nested structure has already ended its last line; a plain value has not.
                // Checking the last character avoids blank lines between fields.
                if (!m_Json && !out.empty() && out.back() != '\n')
                    out += "\n";
            }
            if (m_Json)
                out += "}";
        }
        // Padding comes after the node's whole content, and is skipped on failure because the
        // position no longer means anything.
        if (ok && (record.m_MetaFlag & kAlignBytesFlag))
            Align();
        return ok;
    }
    size_t GetPosition() const { return m_Position; }

private:
    bool WalkArray(const TypeTreeIterator& node, int depth, std::string& out)
    {
        uint32_t count = 0;
        if (!Take(&count, 4))
            return false;
        // A stored array node holds its size, then its element; a forged one may hold neither.
        const TypeTreeIterator sizeNode = node.Children();
        // The size node is stepped over without a visit, as its four bytes were just read as
        // count. The element node is then walked count times, each walk continuing where the last
        // one stopped.
        const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        if (element.IsNull())
            return false;
        // An element takes at least one byte unless its stored size is 0: a forged count of
        // empty elements is cut at the bytes left.
        if (count > m_Bytes.size() - m_Position)
            return false;
        out += m_Json ? "[" : "[" + std::to_string(count) + "]";
        bool ok = true;
        for (uint32_t i = 0; ok && i < count; ++i)
        {
            if (m_Json && i > 0)
                out += ", ";
            if (!m_Json)
                out += "\n" + std::string(size_t(depth + 1) * 2 + 4, ' ') + "[" + std::to_string(i) + "] ";
            ok = Walk(element, depth + 1, out);
        }
        if (m_Json)
            out += "]";
        return ok;
    }

    // Reads a leaf value. The stored size decides how many bytes are consumed, and the type name
    // decides only how they are printed, so an unknown type name still leaves the position right
    // for the next field.
    bool WalkBasic(const std::string& type, int size, std::string& out)
    {
        if (size < 0 || size > 8)
        {
            // Typeless data and odd sizes: the byte count only.
            if (size < 0 || size_t(size) > m_Bytes.size() - m_Position)
                return false;
            m_Position += size_t(size);
            out += Value(DumpQuoted(std::to_string(size) + " bytes"));
            return true;
        }
        uint8_t raw[8] = {};
        // Take has already put the bytes in the host's order. The unused end of raw stays zero.
        if (!Take(raw, size_t(size)))
            return false;
        char text[64];
        if (type == "float" && size == 4)
        {
            float value;
            std::memcpy(&value, raw, 4);
            // Nine significant digits are enough to read back the same float, and seventeen the
            // same double.
            std::snprintf(text, sizeof(text), "%.9g", double(value));
        }
        else if (type == "double" && size == 8)
        {
            double value;
            std::memcpy(&value, raw, 8);
            std::snprintf(text, sizeof(text), "%.17g", value);
        }
        else if (type == "bool" && size == 1)
            std::snprintf(text, sizeof(text), "%s", raw[0] ? "true" : "false");
        else
        {
            // rfind with position 0 is a prefix test, so SInt8 to SInt64 all match. Integer names
            // outside this list print as unsigned.
            const bool isSigned =
                type.rfind("SInt", 0) == 0 || type == "int" || type == "char" || type == "short" || type == "long long";
            uint64_t value = 0;
            std::memcpy(&value, raw, size_t(size));
            // Extends the sign by hand, since value was filled from the low bytes up. A 2-byte
            // 0xFFFE has bit 15 set, so the upper 48 bits are filled and it prints as -2. Size 8
            // is left out because it needs no extension and a shift by 64 is undefined.
            if (isSigned && size > 0 && size < 8 && (value >> (size * 8 - 1)) & 1)
                value |= ~uint64_t(0) << (size * 8);
            if (isSigned)
                std::snprintf(text, sizeof(text), "%" PRId64, int64_t(value));
            else
                std::snprintf(text, sizeof(text), "%" PRIu64, value);
        }
        out += Value(text);
        return true;
    }

    std::string Value(const std::string& text) const { return text; }

    // Reads all of size or nothing: on false the position has not moved. The whole range is
    // reversed when swapping, so a call must cover exactly one scalar, never several fields at
    // once.
    bool Take(void* destination, size_t size)
    {
        if (size > m_Bytes.size() - m_Position)
            return false;
        if (size == 0)
            return true; // an empty object has no bytes to copy from
        uint8_t* out = static_cast<uint8_t*>(destination);
        std::memcpy(out, m_Bytes.data() + m_Position, size);
        if (m_Swap)
            std::reverse(out, out + size);
        m_Position += size;
        return true;
    }
    // Rounds up to a multiple of 4 counted from the object's first byte, not the file's: 9 becomes
    // 12 and 12 stays. The clamp to the end keeps the "bytes left" subtractions elsewhere from
    // wrapping when an object ends without its padding.
    void Align() { m_Position = std::min(m_Bytes.size(), (m_Position + 3) & ~size_t(3)); }

    // Held by reference, as is the budget, so both must outlive the walker.
    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
    size_t& m_Budget;
    bool m_Swap;
    bool m_Json;
};

// Lists the nodes in stored order without recursion; the nesting shows through m_Level alone.
// Level 2 gives 4 spaces after the fixed 4.
std::string DumpTreeLines(const TypeTree& tree)
{
    std::string out;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        const TypeTreeNode& r = node.GetNode();
        char line[512];
        std::snprintf(line, sizeof(line), "    %*s%s %s size %d flags 0x%x%s\n", r.m_Level * 2, "",
                      node.Type() ? node.Type() : "?", node.Name() ? node.Name() : "?", r.m_ByteSize, r.m_MetaFlag,
                      r.m_IsArray ? " array" : "");
        out += line;
    }
    return out;
}

// byteStart is relative to the file's read offset, so the two are added for the reader. An object
// of size 0 skips the read and returns an empty vector, which the walker accepts.
std::vector<uint8_t> DumpObjectBytes(SerializedFile& file, const SerializedFile::ObjectInfo& info)
{
    std::vector<uint8_t> bytes(info.byteSize);
    if (!bytes.empty())
        file.GetCacheReader()->DirectRead(bytes.data(), file.GetReadOffset() + info.byteStart, info.byteSize);
    return bytes;
}
} // namespace

// The JSON form is built by hand: the outer object opened here stays open through all the
// sections, so a new section has to close the list before it and open its own.
std::string DumpSerializedFile(SerializedFile* file, int result, const std::vector<std::string>& log, bool json)
{
    std::string out;
    if (json)
    {
        out += "{\"result\": " + DumpNumber(result) + ", \"log\": [";
        for (size_t i = 0; i < log.size(); ++i)
            out += (i ? ", " : "") + DumpQuoted(DumpLogText(log[i]));
        out += "]";
    }
    else
    {
        out += "result " + DumpNumber(result) + "\n";
        for (const std::string& line : log)
            out += "log " + DumpLogText(line) + "\n";
    }
    // With no file there is still a complete answer, holding just the result and the log.
    if (file == nullptr)
        return out + (json ? "}\n" : "");

    if (json)
        out += ", \"version\": " + DumpNumber(file->GetFormatVersion()) +
               ", \"bigEndian\": " + (file->IsBigEndian() ? "true" : "false") +
               ", \"engineVersion\": " + DumpQuoted(file->GetVersionString()) +
               ", \"targetPlatform\": " + DumpNumber(file->GetTargetPlatform()) +
               ", \"typeTrees\": " + (file->HasTypeTrees() ? "true" : "false") + ", \"types\": [";
    else
        out += "version " + DumpNumber(file->GetFormatVersion()) +
               (file->IsBigEndian() ? " big-endian" : " little-endian") + " engine " +
               DumpQuoted(file->GetVersionString()) + " target " + DumpNumber(file->GetTargetPlatform()) +
               (file->HasTypeTrees() ? " with type trees" : " without type trees") + "\n";
    bool first = true;
    for (const auto& [typeID, type] : file->GetTypes())
    {
        // JSON gives the node count, 0 for a type without a tree, while the text form prints the
        // tree itself.
        if (json)
            out += std::string(first ? "" : ", ") + "{\"typeID\": " + DumpNumber(typeID) +
                   ", \"nodes\": " + DumpNumber(type.typeTree ? int64_t(type.typeTree->GetNodeCount()) : 0) + "}";
        else
        {
            out += "type " + DumpNumber(typeID) + "\n";
            if (type.typeTree)
                out += DumpTreeLines(*type.typeTree);
        }
        first = false;
    }
    if (json)
        out += "], \"scriptTypes\": [";
    first = true;
    for (const LocalSerializedObjectIdentifier& script : file->GetScriptTypes())
    {
        const std::string pair =
            DumpNumber(script.localSerializedFileIndex) + ", " + DumpNumber(script.localIdentifierInFile);
        out += json ? std::string(first ? "" : ", ") + "[" + pair + "]" : "script type " + pair + "\n";
        first = false;
    }
    if (json)
        out += "], \"externals\": [";
    first = true;
    for (const FileIdentifier& external : file->GetExternals())
    {
        if (json)
            out += std::string(first ? "" : ", ") + "{\"path\": " + DumpQuoted(external.pathName) +
                   ", \"type\": " + DumpNumber(external.type) +
                   ", \"guid\": " + DumpQuoted(GUIDToString(external.guid)) + "}";
        else
            out += "external " + DumpQuoted(external.pathName) + " type " + DumpNumber(external.type) + " guid " +
                   GUIDToString(external.guid) + "\n";
        first = false;
    }
    if (json)
        out += "], \"objects\": [";
    first = true;
    // Declared outside the loop so that the objects share it. Once it reaches 0, later objects
    // still get their header, but their walk fails at the root.
    size_t nodeBudget = kDumpNodeBudget;
    for (const auto& [localID, info] : file->GetObjects())
    {
        const std::vector<uint8_t> bytes = DumpObjectBytes(*file, info);
        const TypeTree* tree = file->GetTypeTree(localID);
        std::string fields;
        bool complete = true;
        if (tree != nullptr)
        {
            SerializedFieldWalker walker(bytes, file->IsBigEndian(), json, nodeBudget);
            complete = walker.Walk(tree->Root(), 0, fields);
        }
        if (json)
        {
            out += std::string(first ? "" : ", ") + "{\"pathID\": " + DumpNumber(localID) +
                   ", \"classID\": " + DumpNumber(info.classID) + ", \"typeID\": " + DumpNumber(info.typeID) +
                   ", \"start\": " + DumpNumber(info.byteStart) + ", \"size\": " + DumpNumber(info.byteSize) +
                   ", \"scriptTypeIndex\": " + DumpNumber(info.scriptTypeIndex);
            if (tree != nullptr)
                out += std::string(", \"fields\": ") + (complete ? fields : "null");
            out += "}";
        }
        else
        {
            out += "object " + DumpNumber(localID) + " class " + DumpNumber(info.classID) + " type " +
                   DumpNumber(info.typeID) + " bytes " + DumpNumber(info.byteStart) + "+" + DumpNumber(info.byteSize) +
                   (info.scriptTypeIndex >= 0 ? " script " + DumpNumber(info.scriptTypeIndex) : "") + "\n";
            if (tree != nullptr)
                out += "    " + std::string(tree->Root().Type() ? tree->Root().Type() : "?") + ":" + fields +
                       (complete          ? ""
                        : nodeBudget == 0 ? " [the dump's node budget is spent]\n"
                                          : " [the bytes end before the tree]\n");
        }
        first = false;
    }
    // Closes the objects list and the outer object; the text form has nothing left open.
    return out + (json ? "]}\n" : "");
}
