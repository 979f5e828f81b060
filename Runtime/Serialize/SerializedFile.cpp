#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char* const kOrvaneEngineVersionString = "1.0.0f1";
const char* const kAssetBundleVersionNumber = "2";

namespace
{
uint32_t SerializedFileFromBigEndian(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// A cursor over the metadata block: every fixed-width read checks the bytes left first and
// the first failure sticks, so one test at the end of a section tells whether it was whole.
template<bool kSwap>
class SerializedMetadataCursor
{
public:
    SerializedMetadataCursor(const uint8_t* begin, size_t size) : m_Begin(begin), m_At(begin), m_End(begin + size) {}

    template<class T>
    T Read()
    {
        T value{};
        if (m_Failed || size_t(m_End - m_At) < sizeof(T))
        {
            m_Failed = true;
            return value;
        }
        std::memcpy(&value, m_At, sizeof(T));
        m_At += sizeof(T);
        if constexpr (kSwap && sizeof(T) == 2)
            value = T(__builtin_bswap16(uint16_t(value)));
        else if constexpr (kSwap && sizeof(T) == 4)
            value = T(__builtin_bswap32(uint32_t(value)));
        else if constexpr (kSwap && sizeof(T) == 8)
            value = T(__builtin_bswap64(uint64_t(value)));
        return value;
    }
    void Skip(size_t bytes)
    {
        if (m_Failed || size_t(m_End - m_At) < bytes)
            m_Failed = true;
        else
            m_At += bytes;
    }
    // Padding counts from the start of the block.
    void Align4() { Skip((0 - size_t(m_At - m_Begin)) & 3); }
    // Up to the first NUL or the end of the block; never fails.
    std::string ReadString()
    {
        const uint8_t* nul = std::find(m_At, m_End, uint8_t(0));
        std::string text(reinterpret_cast<const char*>(m_At), size_t(nul - m_At));
        m_At = nul == m_End ? m_End : nul + 1;
        return text;
    }
    // A count whose entries need at least minBytes each must fit in what is left.
    bool CountFits(int32_t count, size_t minBytes) const
    {
        return !m_Failed && count >= 0 && uint64_t(count) * minBytes <= uint64_t(m_End - m_At);
    }
    int64_t ReadLocalID(int version)
    {
        if (version >= 14)
        {
            Align4();
            return Read<int64_t>();
        }
        return int64_t(Read<int32_t>());
    }
    Hash128 ReadHash()
    {
        Hash128 hash;
        for (int i = 0; i < 4; ++i)
            hash.hashData.u32[i] = Read<uint32_t>();
        return hash;
    }
    const uint8_t*& Position() { return m_At; }
    const uint8_t* End() const { return m_End; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_At;
    const uint8_t* m_End;
    bool m_Failed = false;
};

// One object through the streamed reader of either byte order; the end position it reached.
template<bool kSwap>
size_t SerializedFileStreamedRead(StreamedBinaryRead<kSwap>&& reader, CacheReaderBase& cacher, size_t start,
                                  size_t size, Object& object)
{
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, start, size);
    object.VirtualRedirectTransfer(reader);
    return cache.End();
}
} // namespace

SerializedFile::SerializedFile() = default;
SerializedFile::~SerializedFile()
{
    for (void* image : m_ResourceImages.resourceImages)
        delete static_cast<ResourceImage*>(image);
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages,
                                   unsigned long cacheSize, unsigned long cacheCount, uint32_t options,
                                   uint32_t readOffset, uint32_t streamLength)
{
    return InitializeRead(std::make_unique<FileCacherRead>(path, cacheSize, cacheCount), resourceImages, options,
                          readOffset, streamLength);
}

int SerializedFile::InitializeRead(std::unique_ptr<CacheReaderBase> cacher, const ResourceImageGroup& resourceImages,
                                   uint32_t options, uint32_t readOffset, uint32_t streamLength)
{
    m_ReadFile = std::move(cacher);
    m_ReadOffset = readOffset;
    m_StreamLength = streamLength == 0xFFFFFFFFu
                         ? uint32_t(std::min<unsigned long>(m_ReadFile->GetFileLength(), 0xFFFFFFFFul))
                         : streamLength;
    m_ResourceImages = resourceImages;
    m_Options = options | 0x100;
    m_Endianess = (options & 0x200) ? 1 : 0;
    return ReadHeader();
}

int SerializedFile::ReadHeader()
{
    // The stream may claim more than the cacher holds; only bytes it holds are read.
    const uint64_t available = std::min<uint64_t>(
        m_StreamLength, m_ReadFile->GetFileLength() > m_ReadOffset ? m_ReadFile->GetFileLength() - m_ReadOffset : 0);
    if (m_StreamLength < kSerializedFileHeaderSize || available < kSerializedFileHeaderSize)
        return -1;
    uint8_t header[kSerializedFileHeaderSize] = {};
    m_ReadFile->DirectRead(header, m_ReadOffset, kSerializedFileHeaderSize);
    const uint32_t metadataSize = SerializedFileFromBigEndian(header);
    const uint32_t fileSize = SerializedFileFromBigEndian(header + 4);
    const uint32_t version = SerializedFileFromBigEndian(header + 8);
    uint32_t dataOffset = SerializedFileFromBigEndian(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return -1;
    if (version > kSerializedFileNewestVersion)
        return 1;
    m_FormatVersion = int(version);

    uint64_t metadataPosition = 0;
    uint64_t metadataLength = 0;
    uint32_t dataEnd = 0;
    if (version >= 9)
    {
        if (dataOffset > fileSize || uint64_t(fileSize) > available || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return -1;
        if (uint64_t(kSerializedFileHeaderSize) + metadataSize > fileSize)
            return -1;
        m_Endianess = header[16];
        metadataPosition = uint64_t(m_ReadOffset) + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize || uint64_t(fileSize) > available)
            return -1;
        const uint64_t endianPosition = uint64_t(m_ReadOffset) + fileSize - metadataSize;
        m_ReadFile->DirectRead(&m_Endianess, (unsigned long)endianPosition, 1);
        metadataPosition = endianPosition + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        dataEnd = fileSize - metadataSize;
    }
    if (m_Endianess > 1)
        return -1;

    dynamic_array<uint8_t> metadata;
    metadata.resize_uninitialized(size_t(metadataLength));
    if (metadataLength > 0)
        m_ReadFile->DirectRead(metadata.data(), (unsigned long)metadataPosition, (unsigned long)metadataLength);
    const bool parsed = m_Endianess
                            ? ReadMetadata<true>(int(version), dataOffset, metadata.data(), metadata.size(), dataEnd)
                            : ReadMetadata<false>(int(version), dataOffset, metadata.data(), metadata.size(), dataEnd);
    if (!parsed)
        return -1;
    if (version <= 10 && !ExtractLegacyScriptReferences())
        return -1;
    PatchRemapDeprecatedClasses();
    return 0;
}

template<bool kSwap>
bool SerializedFile::ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, size_t size, uint32_t dataEnd)
{
    SerializedMetadataCursor<kSwap> in(data, size);
    if (version >= 7)
        m_VersionString = in.ReadString();
    if (version >= 8)
    {
        m_TargetPlatform = in.template Read<int32_t>();
        if (in.Failed())
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "The file can not be loaded because it was created for another build target that is not "
                          "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                          "target platform that it is used by.\nFile's Build target is: %d\n",
                          m_TargetPlatform);
            ErrorString(message);
            return false;
        }
    }

    // Types. The smallest stored type is its class ID and hash, or a class ID and a tree.
    int32_t typeCount = 0;
    if (version >= 13)
    {
        // The flag is 0 or 1; any other byte is not this format.
        const uint8_t hasTypeTrees = in.template Read<uint8_t>();
        if (hasTypeTrees > 1)
            return false;
        m_HasTypeTrees = hasTypeTrees;
        typeCount = in.template Read<int32_t>();
        if (!in.CountFits(typeCount, 4 + 16))
            return false;
    }
    else
    {
        typeCount = in.template Read<int32_t>();
        if (!in.CountFits(typeCount, 4 + 8))
            return false;
        m_HasTypeTrees = typeCount > 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < typeCount; ++i)
    {
        const int32_t classID = in.template Read<int32_t>();
        Type type;
        if (version >= 13)
        {
            if (classID < 0)
                type.scriptID = in.ReadHash();
            type.oldTypeHash = in.ReadHash();
        }
        if (in.Failed())
            return false;
        if (m_HasTypeTrees)
        {
            type.typeTree = std::make_unique<TypeTree>();
            if (!ReadTypeTree(*type.typeTree, in.Position(), in.End(), version, kSwap))
                return false;
        }
        m_Types[classID] = std::move(type);
    }
    uint64_t storedTreeNodes = 0;
    for (const auto& entry : m_Types)
        if (entry.second.typeTree)
            storedTreeNodes += entry.second.typeTree->GetNodeCount();
    m_CheckedReadAllowance.store(SafeBinaryRead::FileWorkAllowance(storedTreeNodes), std::memory_order_relaxed);
    if (version >= 7 && version <= 13)
        in.Skip(4);

    // Objects: the smallest entry is 20 bytes before version 14, 28 from then on (with padding).
    const int32_t objectCount = in.template Read<int32_t>();
    if (!in.CountFits(objectCount, version >= 14 ? 28 : 20))
        return false;
    m_Objects.reserve(size_t(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        const int64_t localID = in.ReadLocalID(version);
        ObjectInfo info;
        const uint32_t byteStart = in.template Read<uint32_t>();
        info.byteSize = in.template Read<uint32_t>();
        info.typeID = in.template Read<int32_t>();
        info.classID = in.template Read<int16_t>();
        if (version >= 11)
            info.scriptTypeIndex = in.template Read<int16_t>();
        else
            in.Skip(2);
        if (version >= 15)
            info.stripped = in.template Read<uint8_t>();
        if (in.Failed())
            return false;
        const uint64_t start = uint64_t(byteStart) + dataOffset;
        if (start + info.byteSize > 0xFFFFFFFFull || start + info.byteSize > dataEnd)
            return false;
        info.byteStart = uint32_t(start);
        m_Objects.emplace_back(localID, info);
    }
    // The writer lays objects one after another: objects that share bytes are a forged table,
    // whose reads would cost the shared bytes once per object. A table in the writer's order
    // shows that in one pass; only another order is sorted by start to tell.
    bool inByteOrder = true;
    {
        uint64_t end = 0;
        for (const auto& object : m_Objects)
        {
            if (object.second.byteStart < end)
            {
                inByteOrder = false;
                break;
            }
            end = uint64_t(object.second.byteStart) + object.second.byteSize;
        }
    }
    if (!inByteOrder)
    {
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        ranges.reserve(m_Objects.size());
        for (const auto& object : m_Objects)
            ranges.emplace_back(object.second.byteStart, object.second.byteSize);
        std::sort(ranges.begin(), ranges.end());
        uint64_t end = 0;
        for (const auto& range : ranges)
        {
            if (range.first < end)
                return false;
            end = std::max<uint64_t>(end, uint64_t(range.first) + range.second);
        }
    }
    // Look-ups search the table by identifier; a writer that did not order it must not hide
    // its objects.
    const auto byID = [](const std::pair<int64_t, ObjectInfo>& a, const std::pair<int64_t, ObjectInfo>& b)
    { return a.first < b.first; };
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byID))
        std::stable_sort(m_Objects.begin(), m_Objects.end(), byID);

    if (version >= 11)
    {
        const int32_t scriptCount = in.template Read<int32_t>();
        if (!in.CountFits(scriptCount, 8))
            return false;
        m_ScriptTypes.reserve(size_t(scriptCount));
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            LocalSerializedObjectIdentifier script;
            script.localSerializedFileIndex = in.template Read<int32_t>();
            script.localIdentifierInFile = in.ReadLocalID(version);
            m_ScriptTypes.push_back(script);
        }
        if (in.Failed())
            return false;
    }

    // An external takes at least its zero-terminated path, after an empty string (version 6
    // on) and its GUID and type (version 5 on).
    const int32_t externalCount = in.template Read<int32_t>();
    const size_t externalMinimum = 1 + (version >= 6 ? 1 : 0) + (version >= 5 ? 16 + 4 : 0);
    if (!in.CountFits(externalCount, externalMinimum))
        return false;
    m_Externals.reserve(size_t(externalCount));
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier file;
        if (version >= 6)
            in.ReadString();
        if (version >= 5)
        {
            for (uint32_t& word : file.guid.data)
                word = in.template Read<uint32_t>();
            file.type = in.template Read<int32_t>();
        }
        file.pathName = in.ReadString();
        if (in.Failed())
            return false;
        m_Externals.push_back(std::move(file));
    }
    if (version >= 5)
        in.ReadString();

    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & 0x1000000) == 0)
    {
        const size_t newline = m_VersionString.find('\n');
        const bool matches = newline != std::string::npos ? m_VersionString.compare(newline + 1, std::string::npos,
                                                                                    kAssetBundleVersionNumber) == 0
                                                          : m_VersionString == kOrvaneEngineVersionString;
        if (!matches)
        {
            std::string message = "Invalid serialized file version. File: \"" + m_ReadFile->GetPathName() +
                                  "\". Expected version: " + kOrvaneEngineVersionString +
                                  ". Actual version: " + m_VersionString + ".";
            ErrorString(message.c_str());
            return false;
        }
    }
    return true;
}

bool SerializedFile::ExtractLegacyScriptReferences()
{
    const bool swap = m_Endianess != 0;
    for (auto& [localID, info] : m_Objects)
    {
        if (info.classID != 114)
            continue;
        auto type = m_Types.find(info.typeID);
        const TypeTree* tree = type == m_Types.end() ? nullptr : type->second.typeTree.get();
        if (tree == nullptr)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        bool found = false;
        uint64_t position = 0;
        int32_t words[2] = {0, 0};
        for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next())
        {
            const TypeTreeNode& node = child.GetNode();
            if (node.m_ByteSize == -1)
                break;
            if (TypeTreeStringEquals(child.Name(), "m_Script"))
            {
                // The reference must lie inside the object's own bytes.
                if (position + 8 > info.byteSize)
                    break;
                uint8_t bytes[8] = {};
                m_ReadFile->DirectRead(bytes, (unsigned long)(uint64_t(m_ReadOffset) + info.byteStart + position), 8);
                std::memcpy(words, bytes, 8);
                if (swap)
                {
                    words[0] = int32_t(__builtin_bswap32(uint32_t(words[0])));
                    words[1] = int32_t(__builtin_bswap32(uint32_t(words[1])));
                }
                found = true;
                break;
            }
            position += uint64_t(uint32_t(node.m_ByteSize));
            if (node.m_MetaFlag & 0x4000)
                position = (position + 3) & ~uint64_t(3);
        }
        if (!found)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        LocalSerializedObjectIdentifier script;
        script.localSerializedFileIndex = words[0];
        script.localIdentifierInFile = int64_t(words[1]);
        auto at = std::find(m_ScriptTypes.begin(), m_ScriptTypes.end(), script);
        if (at == m_ScriptTypes.end())
        {
            if (m_ScriptTypes.size() >= 0x7FFF)
                return false;
            m_ScriptTypes.push_back(script);
            at = m_ScriptTypes.end() - 1;
        }
        info.scriptTypeIndex = int16_t(at - m_ScriptTypes.begin());
    }
    return true;
}

void SerializedFile::PatchRemapDeprecatedClasses()
{
    for (auto& entry : m_Objects)
    {
        ObjectInfo& info = entry.second;
        if (info.classID == 114 && info.scriptTypeIndex >= 0 && size_t(info.scriptTypeIndex) < m_ScriptTypes.size())
        {
            const LocalSerializedObjectIdentifier& script = m_ScriptTypes[size_t(info.scriptTypeIndex)];
            if (script.localSerializedFileIndex >= 1 && size_t(script.localSerializedFileIndex) <= m_Externals.size())
            {
                const int remapped = RemapMonoBehaviourToBuiltinClassID(
                    m_Externals[size_t(script.localSerializedFileIndex - 1)], script.localIdentifierInFile);
                if (remapped != -1)
                {
                    info.classID = int16_t(remapped);
                    info.scriptTypeIndex = -1;
                }
            }
        }
        switch (info.classID)
        {
        case 241:
            info.classID = 240;
            break;
        case 243:
            info.classID = 273;
            break;
        case 245:
            info.classID = 272;
            break;
        case 1012:
            info.classID = 1011;
            break;
        default:
            break;
        }
    }
}

int SerializedFile::RemapMonoBehaviourToBuiltinClassID(const FileIdentifier& file, int64_t localID)
{
    if (localID != 12000)
        return -1;
    const OrvaneGUID& g = file.guid;
    if (file.pathName == "library/orvane default resources" ||
        (g.data[0] == 0 && g.data[1] == 0 && g.data[2] == 14 && g.data[3] == 0))
        return 218;
    return -1;
}

const SerializedFile::ObjectInfo* SerializedFile::FindObject(int64_t localID) const
{
    // Loads ask for the objects in file order, each more than once: the entry found last, or
    // the one after it, is tried before the search. Both are first entries of their IDs, as
    // the search finds them: the search only ever finds first entries, and an entry after a
    // found one is tried only when that one has another ID.
    const size_t count = m_Objects.size();
    const size_t last = m_FindHint.load(std::memory_order_relaxed);
    for (size_t at = last; at < count && at <= last + 1; ++at)
        if (m_Objects[at].first == localID)
        {
            m_FindHint.store(at, std::memory_order_relaxed);
            return &m_Objects[at].second;
        }
    auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                               [](const std::pair<int64_t, ObjectInfo>& e, int64_t id) { return e.first < id; });
    if (at == m_Objects.end() || at->first != localID)
        return nullptr;
    m_FindHint.store(size_t(at - m_Objects.begin()), std::memory_order_relaxed);
    return &at->second;
}

SerializedFile::ObjectInfo* SerializedFile::FindObject(int64_t localID)
{
    return const_cast<ObjectInfo*>(static_cast<const SerializedFile*>(this)->FindObject(localID));
}

int SerializedFile::GetClassID(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info ? info->classID : 0;
}

const TypeTree* SerializedFile::GetTypeTree(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return nullptr;
    auto type = m_Types.find(info->typeID);
    return type == m_Types.end() ? nullptr : type->second.typeTree.get();
}

bool SerializedFile::GetProduceData(int64_t localID, int& classID, LocalSerializedObjectIdentifier& scriptType,
                                    int& memoryLabel) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return false;
    classID = info->classID;
    if (info->scriptTypeIndex >= 0 && size_t(info->scriptTypeIndex) < m_ScriptTypes.size())
        scriptType = m_ScriptTypes[size_t(info->scriptTypeIndex)];
    else
        scriptType = LocalSerializedObjectIdentifier{-1, 0};
    memoryLabel = m_MemoryLabel;
    return true;
}

int SerializedFile::AddExternalRef(const FileIdentifier& file)
{
    m_Externals.push_back(file);
    return int(m_Externals.size());
}

void SerializedFile::GetAllFileIDs(std::vector<int64_t>& out) const
{
    for (const auto& [localID, info] : m_Objects)
    {
        Object::RTTI* rtti = Object::ClassIDToRTTI(ClassIDType(info.classID));
        if (rtti != nullptr && rtti->factory != nullptr)
            out.push_back(localID);
    }
}

void SerializedFile::ReadObject(int64_t localID, int creationMode, bool isPersistent, const TypeTree** typeTree,
                                bool* didSafeRead, Object& object)
{
    *didSafeRead = false;
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return;
    auto typeAt = m_Types.find(info->typeID);
    Type* type = typeAt == m_Types.end() ? nullptr : &typeAt->second;
    const TypeTree* stored = type ? type->typeTree.get() : nullptr;

    if (type && m_HasTypeTrees && info->typeID == int(object.GetClassID()) && type->equalState == -1)
    {
        TypeTree generated;
        GenerateTypeTree(object, generated, m_Options | 0x2000);
        type->equalState = stored && IsStreamedBinaryCompatible(stored->Root(), generated.Root()) ? 0 : 1;
    }
    object.SetIsPersistent(isPersistent);

    TransferInstructionFlags flags = m_Options | kReadWriteFromSerializedFile;
    if (m_Endianess)
        flags |= kSwapEndianess;
    if (creationMode == 1)
        flags |= 0x800000;
    const size_t start = size_t(m_ReadOffset) + info->byteStart;
    const size_t size = info->byteSize;
    const MemLabelIdentifier label = MemLabelIdentifier(m_MemoryLabel);

    if (stored && type->equalState != 0)
    {
        SafeBinaryRead reader;
        CachedReader& cache = reader.Init(stored->Root(), int64_t(start), int64_t(size), flags, label);
        reader.DrawWorkFrom(m_CheckedReadAllowance);
        cache.InitRead(*m_ReadFile, start, size);
        object.Reset();
        object.VirtualRedirectTransfer(reader);
        reader.SettleSharedWork();
        m_CheckedReadWork.fetch_add(reader.GetWorkDone(), std::memory_order_relaxed);
        const size_t end = cache.End();
        if (end > start + size)
            OutOfBoundsReadingError(info->classID, size, end - start, object);
        *didSafeRead = true;
    }
    else
    {
        const size_t end = m_Endianess
                               ? SerializedFileStreamedRead(StreamedBinaryRead<true>(flags, nullptr, label),
                                                            *m_ReadFile, start, size, object)
                               : SerializedFileStreamedRead(StreamedBinaryRead<false>(flags, &m_ResourceImages, label),
                                                            *m_ReadFile, start, size, object);
        if (end != start + size)
            OutOfBoundsReadingError(info->classID, size, end - start, object);
    }
    *typeTree = stored;
    if (m_Options & 0x1000000)
        object.SetHideFlags(0x3F);
}

void SerializedFile::OutOfBoundsReadingError(int classID, size_t expected, size_t read, Object& object)
{
    char message[1024];
    if (classID == 114)
    {
        // The script may itself still be loading: the activation queue is asked too. The
        // creation lock is not taken here, since the integration lock must come before it.
        const int scriptID = GetBehaviourScriptInstanceID(object);
        Object* found = Object::IDToPointer(scriptID);
        IPersistentManager* manager = GetPersistentManagerPtr();
        if (found == nullptr && manager != nullptr && scriptID != 0)
            found = manager->GetPartiallyLoadedObject(scriptID);
        const MonoScript* script = dynamic_object_cast<MonoScript>(found);
        const std::string name = script != nullptr ? "probably " + script->GetScriptFullClassName() + "?"
                                                   : std::string("script unknown or not yet loaded");
        std::snprintf(message, sizeof(message),
                      "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but "
                      "expected %d bytes)\nDid you #ifdef ORVANE_EDITOR a section of your serialized properties in "
                      "any of your scripts?",
                      name.c_str(), int(read), int(expected));
    }
    else
        std::snprintf(message, sizeof(message),
                      "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      object.GetClassName() ? object.GetClassName() : "", int(read), int(expected));
    ErrorString(message);
}
