#pragma once
// SerializedFile: the reader of a stored object file. The header and the metadata block are
// parsed once, when the file is opened; every length, count and offset of them is checked
// against the bytes that hold it before it is used, so a truncated or forged file fails the
// open (-1) instead of reading past its block or allocating from a forged count.
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The running engine's version text; files without type trees must carry it (or the
// compatibility number below after a newline).
extern const char* const kOrvaneEngineVersionString;
extern const char* const kAssetBundleVersionNumber;

enum
{
    kSerializedFileNewestVersion = 15,
    kSerializedFileHeaderSize = 20,
    kSerializedFileTargetPlatform = 9,
    kSerializedFileDefaultMemoryLabel = 50,
};

struct FileIdentifier
{
    std::string pathName;
    int type = 0;
    OrvaneGUID guid;
};

class Object;

class SerializedFile
{
public:
    struct Type
    {
        Type() = default;
        Type(const Type&) = delete;
        Type& operator=(const Type&) = delete;
        Type(Type&&) = default;
        Type& operator=(Type&&) = default;

        Hash128 scriptID;
        Hash128 oldTypeHash;
        std::unique_ptr<TypeTree> typeTree;
        int equalState = -1;
    };

    struct ObjectInfo
    {
        uint32_t byteStart = 0;
        uint32_t byteSize = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
    };

    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // 0 opened, 1 a version newer than this reader, -1 any other failure.
    int InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, unsigned long cacheSize,
                       unsigned long cacheCount, uint32_t options, uint32_t readOffset = 0,
                       uint32_t streamLength = 0xFFFFFFFFu);
    // The same over a cacher the caller made (memory streams, tests).
    int InitializeRead(std::unique_ptr<CacheReaderBase> cacher, const ResourceImageGroup& resourceImages,
                       uint32_t options, uint32_t readOffset = 0, uint32_t streamLength = 0xFFFFFFFFu);

    bool IsAvailable(int64_t localID) const { return FindObject(localID) != nullptr; }
    int GetClassID(int64_t localID) const;
    const TypeTree* GetTypeTree(int64_t localID) const;
    bool GetProduceData(int64_t localID, int& classID, LocalSerializedObjectIdentifier& scriptType,
                        int& memoryLabel) const;
    // Local IDs of the objects this build can create, in table order.
    void GetAllFileIDs(std::vector<int64_t>& out) const;
    // Reads one object into an object that exists; nothing is read when the ID is absent.
    // creationMode 1: the object was made on a loading thread.
    void ReadObject(int64_t localID, int creationMode, bool isPersistent, const TypeTree** typeTree, bool* didSafeRead,
                    Object& object);
    int64_t GetHighestID() const { return m_Objects.empty() ? 0 : m_Objects.back().first; }
    int AddExternalRef(const FileIdentifier& file);
    void Release();

    static bool IsTypeIDScript(int typeID) { return typeID < 0; }
    static int RemapMonoBehaviourToBuiltinClassID(const FileIdentifier& file, int64_t localID);

    const std::vector<std::pair<int64_t, ObjectInfo>>& GetObjects() const { return m_Objects; }
    const std::map<int, Type>& GetTypes() const { return m_Types; }
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::vector<FileIdentifier>& GetExternals() const { return m_Externals; }
    const std::string& GetVersionString() const { return m_VersionString; }
    int GetFormatVersion() const { return m_FormatVersion; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsBigEndian() const { return m_Endianess != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    uint32_t GetOptions() const { return m_Options; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    CacheReaderBase* GetCacheReader() const { return m_ReadFile.get(); }
    bool IsLoadedAsStream() const { return m_IsStream != 0; }
    void SetLoadedAsStream(bool stream) { m_IsStream = stream ? 1 : 0; }
    // Steps the checked reads of this file's objects have taken so far (see SafeBinaryRead).
    uint64_t GetCheckedReadWork() const { return m_CheckedReadWork.load(std::memory_order_relaxed); }
    int GetObjectMemoryLabel() const { return m_MemoryLabel; }
    void SetObjectMemoryLabel(int label) { m_MemoryLabel = label; }

private:
    ~SerializedFile();
    int ReadHeader();
    template<bool kSwap>
    bool ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, size_t size, uint32_t dataEnd);
    bool ExtractLegacyScriptReferences();
    void PatchRemapDeprecatedClasses();
    const ObjectInfo* FindObject(int64_t localID) const;
    ObjectInfo* FindObject(int64_t localID);
    static void OutOfBoundsReadingError(int classID, size_t expected, size_t read, Object& object);

    std::map<int, Type> m_Types;
    std::vector<std::pair<int64_t, ObjectInfo>> m_Objects;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    std::string m_VersionString;
    uint32_t m_ReadOffset = 0;
    uint32_t m_StreamLength = 0;
    uint8_t m_Endianess = 0;
    uint32_t m_Options = 0;
    uint8_t m_HasTypeTrees = 0;
    int m_TargetPlatform = -2;
    int m_FormatVersion = 0;
    int m_MemoryLabel = kSerializedFileDefaultMemoryLabel;
    uint8_t m_IsStream = 0;
    std::unique_ptr<CacheReaderBase> m_ReadFile;
    ResourceImageGroup m_ResourceImages;
    std::atomic<int> m_RefCount{1};
    // The work checked reads of this file's objects may still take beyond their own bytes,
    // and the steps they have taken in all.
    std::atomic<uint64_t> m_CheckedReadAllowance{0};
    std::atomic<uint64_t> m_CheckedReadWork{0};
    // Where FindObject found the last object; only a guess, so any thread may move it.
    mutable std::atomic<size_t> m_FindHint{0};
};
