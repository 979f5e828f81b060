#include "SerializedFileWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
class SerializedFileByteSink
{
public:
    explicit SerializedFileByteSink(bool swap) : m_Swap(swap) {}

    template<class T>
    void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        data.insert(data.end(), bytes, bytes + sizeof(T));
    }
    void PutString(const std::string& text)
    {
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
    }
    void Align4()
    {
        while (data.size() % 4)
            data.push_back(0);
    }
    void PutLocalID(int version, int64_t id)
    {
        if (version >= 14)
        {
            Align4();
            Put<int64_t>(id);
        }
        else
            Put<int32_t>(int32_t(id));
    }

    std::vector<uint8_t> data;

private:
    bool m_Swap;
};

void SerializedFileWriteNodes(SerializedFileByteSink& out, const TypeTreeIterator& node, int version)
{
    out.PutString(node.Type());
    out.PutString(node.Name());
    const TypeTreeNode& n = node.GetNode();
    out.Put<int32_t>(n.m_ByteSize);
    if (version == 3)
    {
        out.Put<int32_t>(n.m_IsArray);
        out.Put<int32_t>(n.m_Version);
    }
    else
    {
        if (version == 2)
            out.Put<int32_t>(0);
        out.Put<int32_t>(n.m_Index);
        out.Put<int32_t>(n.m_IsArray);
        out.Put<int32_t>(n.m_Version);
        out.Put<int32_t>(int32_t(n.m_MetaFlag));
    }
    int32_t children = 0;
    for (TypeTreeIterator c = node.Children(); !c.IsNull(); c = c.Next())
        ++children;
    out.Put<int32_t>(children);
    for (TypeTreeIterator c = node.Children(); !c.IsNull(); c = c.Next())
        SerializedFileWriteNodes(out, c, version);
}

void SerializedFileWriteTree(SerializedFileByteSink& out, const TypeTree& tree, int version)
{
    if (version == 10 || version >= 12)
    {
        out.Put<int32_t>(int32_t(tree.GetNodeCount()));
        out.Put<int32_t>(int32_t(tree.GetStringBuffer().size()));
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeNode& n = tree.GetNode(i);
            out.Put<int16_t>(n.m_Version);
            out.Put<uint8_t>(n.m_Level);
            out.Put<uint8_t>(n.m_IsArray);
            out.Put<uint32_t>(n.m_TypeStrOffset);
            out.Put<uint32_t>(n.m_NameStrOffset);
            out.Put<int32_t>(n.m_ByteSize);
            out.Put<int32_t>(n.m_Index);
            out.Put<uint32_t>(n.m_MetaFlag);
        }
        const dynamic_array<char>& strings = tree.GetStringBuffer();
        out.data.insert(out.data.end(), strings.begin(), strings.end());
    }
    else
        SerializedFileWriteNodes(out, tree.Root(), version);
}

void SerializedFilePutBigEndian(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    data[at] = uint8_t(value >> 24);
    data[at + 1] = uint8_t(value >> 16);
    data[at + 2] = uint8_t(value >> 8);
    data[at + 3] = uint8_t(value);
}
} // namespace

namespace
{
// What a file of the description's version cannot hold: local IDs wider than 32 bits before
// version 14, and before version 4 (whose stored nodes have no meta flags) data aligned by its
// tree. Empty when the description can be written as it stands.
std::string SerializedFileUnwritable(const SerializedFileDescription& file)
{
    const int v = file.version;
    const auto fits32 = [](int64_t id) { return id >= INT32_MIN && id <= INT32_MAX; };
    if (v < 14)
    {
        for (const SerializedFileWriterObject& object : file.objects)
            if (!fits32(object.localID))
                return "local ID " + std::to_string(object.localID) + " needs version 14 or later";
        for (const LocalSerializedObjectIdentifier& script : file.scriptTypes)
            if (!fits32(script.localIdentifierInFile))
                return "script local ID " + std::to_string(script.localIdentifierInFile) + " needs version 14 or later";
    }
    if (v <= 3 && file.typeTrees)
    {
        for (const SerializedFileWriterType& type : file.types)
        {
            if (type.tree == nullptr)
                continue;
            for (size_t i = 0; i < type.tree->GetNodeCount(); ++i)
                if (type.tree->GetNode(i).m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag))
                    return "class " + std::to_string(type.classID) +
                           " has aligned data, which version 3 type trees cannot express";
        }
    }
    return std::string();
}
} // namespace

std::vector<uint8_t> WriteSerializedFile(const SerializedFileDescription& file, SerializedFileLayout* layout,
                                         std::string* error)
{
    if (const std::string refusal = SerializedFileUnwritable(file); !refusal.empty())
    {
        if (error != nullptr)
            *error = refusal;
        return {};
    }
    const int v = file.version;
    // Object starts are relative to the data offset; fixed up once the metadata size is known.
    SerializedFileByteSink meta(file.bigEndian);
    size_t typeCountAt = 0, objectCountAt = 0, externalCountAt = 0;
    if (v >= 7)
        meta.PutString(file.versionString.empty() ? kOrvaneEngineVersionString : file.versionString);
    if (v >= 8)
        meta.Put<int32_t>(file.targetPlatform);
    if (v >= 13)
    {
        meta.Put<uint8_t>(file.typeTrees ? 1 : 0);
        typeCountAt = meta.data.size();
        meta.Put<int32_t>(int32_t(file.types.size()));
    }
    else
    {
        typeCountAt = meta.data.size();
        meta.Put<int32_t>(file.typeTrees ? int32_t(file.types.size()) : 0);
    }
    for (const SerializedFileWriterType& type : file.types)
    {
        if (v < 13 && !file.typeTrees)
            break;
        meta.Put<int32_t>(type.classID);
        if (v >= 13)
        {
            if (type.classID < 0)
                for (uint32_t w : type.scriptID)
                    meta.Put<uint32_t>(w);
            for (uint32_t w : type.oldTypeHash)
                meta.Put<uint32_t>(w);
        }
        if (file.typeTrees && type.tree)
            SerializedFileWriteTree(meta, *type.tree, v);
    }
    if (v >= 7 && v <= 13)
        meta.Put<int32_t>(0);

    std::vector<uint32_t> relativeStarts;
    uint32_t dataSize = 0;
    for (const SerializedFileWriterObject& object : file.objects)
    {
        dataSize = (dataSize + 3) & ~3u;
        relativeStarts.push_back(dataSize);
        dataSize += uint32_t(object.bytes.size());
    }

    objectCountAt = meta.data.size();
    meta.Put<int32_t>(int32_t(file.objects.size()));
    std::vector<size_t> startFields;
    for (size_t i = 0; i < file.objects.size(); ++i)
    {
        const SerializedFileWriterObject& object = file.objects[i];
        meta.PutLocalID(v, object.localID);
        startFields.push_back(meta.data.size());
        meta.Put<uint32_t>(relativeStarts[i]);
        meta.Put<uint32_t>(uint32_t(object.bytes.size()));
        meta.Put<int32_t>(object.typeID);
        meta.Put<int16_t>(object.classID);
        meta.Put<int16_t>(v >= 11 ? object.scriptTypeIndex : int16_t(0));
        if (v >= 15)
            meta.Put<uint8_t>(object.stripped);
    }
    if (v >= 11)
    {
        meta.Put<int32_t>(int32_t(file.scriptTypes.size()));
        for (const LocalSerializedObjectIdentifier& script : file.scriptTypes)
        {
            meta.Put<int32_t>(script.localSerializedFileIndex);
            meta.PutLocalID(v, script.localIdentifierInFile);
        }
    }
    externalCountAt = meta.data.size();
    meta.Put<int32_t>(int32_t(file.externals.size()));
    for (const SerializedFileWriterExternal& external : file.externals)
    {
        if (v >= 6)
            meta.PutString("");
        if (v >= 5)
        {
            for (uint32_t w : external.guid.data)
                meta.Put<uint32_t>(w);
            meta.Put<int32_t>(external.type);
        }
        meta.PutString(external.pathName);
    }
    if (v >= 5)
        meta.PutString("");

    std::vector<uint8_t> out(kSerializedFileHeaderSize, 0);
    SerializedFileLayout where;
    if (v >= 9)
    {
        where.metadataStart = kSerializedFileHeaderSize;
        where.metadataSize = uint32_t(meta.data.size());
        where.dataOffset = (kSerializedFileHeaderSize + where.metadataSize + 15) & ~15u;
        out.insert(out.end(), meta.data.begin(), meta.data.end());
        out.resize(where.dataOffset + dataSize, 0);
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            where.objectStarts.push_back(where.dataOffset + relativeStarts[i]);
            if (!file.objects[i].bytes.empty())
                std::memcpy(out.data() + where.objectStarts.back(), file.objects[i].bytes.data(),
                            file.objects[i].bytes.size());
        }
        out[16] = file.bigEndian ? 1 : 0;
    }
    else
    {
        // Old layouts: data from the file start, the endianness byte and the metadata at the end.
        const uint32_t dataStart = kSerializedFileHeaderSize;
        out.resize(dataStart + dataSize, 0);
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            const uint32_t start = dataStart + relativeStarts[i];
            where.objectStarts.push_back(start);
            if (!file.objects[i].bytes.empty())
                std::memcpy(out.data() + start, file.objects[i].bytes.data(), file.objects[i].bytes.size());
            // Stored starts are relative to the file start here (data offset 0).
            uint8_t* field = meta.data.data() + startFields[i];
            uint32_t value = start;
            if (file.bigEndian)
                value = __builtin_bswap32(value);
            std::memcpy(field, &value, 4);
        }
        out.push_back(file.bigEndian ? 1 : 0);
        where.metadataStart = uint32_t(out.size());
        where.metadataSize = uint32_t(meta.data.size() + 1);
        out.insert(out.end(), meta.data.begin(), meta.data.end());
        where.dataOffset = 0;
    }
    where.typeCountAt = uint32_t(where.metadataStart + typeCountAt);
    where.objectCountAt = uint32_t(where.metadataStart + objectCountAt);
    where.externalCountAt = uint32_t(where.metadataStart + externalCountAt);
    SerializedFilePutBigEndian(out, 0, where.metadataSize);
    SerializedFilePutBigEndian(out, 4, uint32_t(out.size()));
    SerializedFilePutBigEndian(out, 8, uint32_t(v));
    SerializedFilePutBigEndian(out, 12, where.dataOffset);
    if (layout)
        *layout = where;
    return out;
}

size_t SwapStreamAlongTypeTree(const TypeTreeIterator& node, uint8_t* bytes, size_t size, size_t position)
{
    const size_t kFailed = SIZE_MAX;
    const TypeTreeNode& record = node.GetNode();
    if (record.m_IsArray)
    {
        if (position + 4 > size)
            return kFailed;
        int32_t count;
        std::memcpy(&count, bytes + position, 4);
        std::reverse(bytes + position, bytes + position + 4);
        position += 4;
        const TypeTreeIterator sizeNode = node.Children();
        const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        if (element.IsNull())
            return kFailed;
        for (int32_t i = 0; i < count && position != kFailed; ++i)
            position = SwapStreamAlongTypeTree(element, bytes, size, position);
    }
    else if (node.Children().IsNull())
    {
        if (record.m_ByteSize < 0 || position + size_t(record.m_ByteSize) > size)
            return kFailed;
        if (record.m_ByteSize > 1)
            std::reverse(bytes + position, bytes + position + record.m_ByteSize);
        position += size_t(record.m_ByteSize);
    }
    else
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && position != kFailed; child = child.Next())
            position = SwapStreamAlongTypeTree(child, bytes, size, position);
    if (position != kFailed && (record.m_MetaFlag & kAlignBytesFlag))
        position = (position + 3) & ~size_t(3);
    return position;
}

void AddSerializedFileObject(SerializedFileDescription& file, Object& object, int64_t localID)
{
    const int classID = object.GetClassIDVirtualInternal();
    const TypeTree* tree = nullptr;
    for (const SerializedFileWriterType& type : file.types)
        if (type.classID == classID)
            tree = type.tree;
    if (tree == nullptr)
    {
        auto made = std::make_shared<TypeTree>();
        GenerateTypeTree(object, *made, kReadWriteFromSerializedFile);
        file.ownedTrees.push_back(made);
        tree = made.get();
        SerializedFileWriterType type;
        type.classID = classID;
        type.tree = tree;
        file.types.push_back(type);
    }
    dynamic_array<uint8_t> data;
    WriteObjectToVector(object, data, kReadWriteFromSerializedFile);
    SerializedFileWriterObject stored;
    stored.localID = localID;
    stored.typeID = classID;
    stored.classID = int16_t(classID);
    stored.bytes.assign(data.begin(), data.end());
    if (file.bigEndian)
        SwapStreamAlongTypeTree(tree->Root(), stored.bytes.data(), stored.bytes.size(), 0);
    file.objects.push_back(std::move(stored));
}

void AddSerializedFileObjectsOfPath(SerializedFileDescription& file, const std::string& path,
                                    const std::vector<std::pair<Object*, int64_t>>& objects)
{
    PersistentManager* manager = GetPersistentManagerIfExists();
    if (manager == nullptr)
    {
        for (const auto& [object, localID] : objects)
            AddSerializedFileObject(file, *object, localID);
        return;
    }
    manager->Lock();
    const int index = manager->InsertPathNameInternal(path, true);
    manager->SetFileBeingWritten(index);
    for (const auto& [object, localID] : objects)
        AddSerializedFileObject(file, *object, localID);
    manager->SetFileBeingWritten(-1);
    const std::vector<std::string> externals = manager->GetExternalPathsOfFile(index);
    manager->Unlock();
    for (size_t i = file.externals.size(); i < externals.size(); ++i)
        file.externals.push_back({externals[i], 0, OrvaneGUID()});
}
