#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

// ---- ArchiveReadFile ----

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageHeader::Node* node)
    : m_Reader(reader), m_Node(node)
{
    m_Reader->AddRef();
    if (!m_Reader->MakeStorageUsed())
    {
        m_Reader->Release(kMemFile);
        m_Reader = nullptr;
    }
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->MakeStorageUnused();
        m_Reader->Release(kMemFile);
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Reader == nullptr || position > m_Node->size)
    {
        *bytesRead = 0;
        return false;
    }
    const uint64_t want = std::min(size, m_Node->size - position);
    if (want == 0)
    {
        *bytesRead = 0;
        m_Position = position;
        return true;
    }
    const bool ok = m_Reader->Read(m_Node->offset + position, want, buffer, bytesRead);
    m_Position = ok ? position + *bytesRead : position;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileOrigin origin)
{
    uint64_t target;
    if (origin == kFileOriginEnd)
        target = m_Node->size - uint64_t(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    if (target > m_Node->size)
        return false;
    m_Position = target;
    return true;
}

// ---- ArchiveFileSystem ----

size_t ArchiveFileSystem::Djb2Hash::operator()(const std::string& text) const
{
    size_t hash = 5381;
    for (const char c : text)
        hash = hash * 33 + static_cast<unsigned char>(c);
    return hash;
}

ArchiveFileSystem::ArchiveFileSystem(const char* mountPoint) : m_MountPoint(mountPoint != nullptr ? mountPoint : "")
{
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
    m_ReadersByPath.set_empty_key(std::string());
    m_ReadersByPath.set_deleted_key("<>");
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& entry : m_ReadersByPath)
        entry.second->Release(kMemFile);
}

FileSystemHandler* ArchiveFileSystem::CreateDataArchive(const std::string& mountPoint, const std::string& archivePath,
                                                        std::string& error)
{
    auto* fileSystem = new ArchiveFileSystem(mountPoint.c_str());
    if (!fileSystem->MountArchive(archivePath.c_str(), ""))
    {
        error = "the archive cannot be read";
        delete fileSystem;
        return nullptr;
    }
    return fileSystem;
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* namePrefix)
{
    ArchiveStorageReader* reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    if (archivePath == nullptr || reader->Initialize(archivePath, 0) != 0)
    {
        reader->Release(kMemFile);
        return false;
    }
    reader->SetNamePrefix(namePrefix != nullptr ? namePrefix : "");
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_ReadersByPath.insert(std::make_pair(std::string(archivePath), reader)).second)
        {
            reader->MakeStorageUnused();
            reader->Release(kMemFile);
            return false;
        }
        AddStorage(reader);
    }
    reader->MakeStorageUnused();
    return true;
}

bool ArchiveFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    AddStorage(reader);
    return true;
}

bool ArchiveFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    RemoveStorage(reader);
    return true;
}

bool ArchiveFileSystem::HasMountedArchives()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_MountedReaders.empty();
}

void ArchiveFileSystem::AddStorage(ArchiveStorageReader* reader)
{
    m_MountedReaders.push_back(reader);
    for (const ArchiveStorageHeader::Node& node : reader->GetDirectoryInfo().nodes)
        m_Items[reader->GetNamePrefix() + node.path] = ArchiveItem{reader, &node, node.size, node.flags};
}

void ArchiveFileSystem::RemoveStorage(ArchiveStorageReader* reader)
{
    auto mounted = std::find(m_MountedReaders.begin(), m_MountedReaders.end(), reader);
    if (mounted == m_MountedReaders.end())
        return;
    for (const ArchiveStorageHeader::Node& node : reader->GetDirectoryInfo().nodes)
        m_Items.erase(reader->GetNamePrefix() + node.path);
    m_MountedReaders.erase(mounted);
}

std::string ArchiveFileSystem::GetLocalPath(const char* path) const
{
    const char* local = path;
    if (!m_MountPoint.empty() && std::strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0)
        local += m_MountPoint.size();
    if (*local == '/')
        ++local;
    return local;
}

bool ArchiveFileSystem::FindItemByPath(const char* path, ArchiveItem& item, bool retain)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        const auto found = m_Items.find(GetLocalPath(path));
        if (found == m_Items.end())
            return false;
        item = found->second;
        if (retain)
            item.reader->AddRef();
    }
    if (m_LookupObserver != nullptr)
        m_LookupObserver(m_LookupObserverData);
    return true;
}

void ArchiveFileSystem::SetLookupObserverForTests(LookupObserver observer, void* userData)
{
    m_LookupObserver = observer;
    m_LookupObserverData = userData;
}

bool ArchiveFileSystem::CanHandle(const char* path) const
{
    const size_t length = m_MountPoint.size();
    if (length == 0 || std::strncmp(path, m_MountPoint.c_str(), length) != 0)
        return false;
    return path[length] == 0 || path[length] == '/';
}

std::string ArchiveFileSystem::ToAbsolute(const char* path) const
{
    return AppendPathName(m_MountPoint, path);
}

void ArchiveFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

bool ArchiveFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    if (permission != kFilePermissionRead)
        return false;
    ArchiveItem item;
    if (!FindItemByPath(entry.path, item, true))
        return false;
    ArchiveReadFile* file = ORVANE_NEW(ArchiveReadFile, kMemFile)(item.reader, item.node);
    item.reader->Release(kMemFile); // the file holds its own reference
    if (!file->IsOpen())
    {
        ORVANE_DELETE(file, kMemFile);
        entry.lastError = kFileSystemErrorOther;
        return false;
    }
    entry.handler = this;
    entry.accessorHandler = this;
    entry.handle = file;
    return true;
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    ArchiveReadFile* file = static_cast<ArchiveReadFile*>(entry.handle);
    if (file == nullptr)
        return false;
    ORVANE_DELETE(file, kMemFile);
    entry.handle = nullptr;
    entry.lastError = kFileSystemErrorNone;
    return true;
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = static_cast<IFile*>(entry.handle);
    return file != nullptr && file->Read(position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = static_cast<IFile*>(entry.handle);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystem::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    IFile* file = static_cast<IFile*>(entry.handle);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntryData& entry)
{
    IFile* file = static_cast<IFile*>(entry.handle);
    return file != nullptr ? file->Position() : 0;
}

uint64_t ArchiveFileSystem::Size(FileEntryData& entry)
{
    if (IFile* file = static_cast<IFile*>(entry.handle))
        return file->Size();
    ArchiveItem item;
    return FindItemByPath(entry.path, item) ? item.size : 0;
}

bool ArchiveFileSystem::Exists(FileEntryData& entry)
{
    ArchiveItem item;
    return FindItemByPath(entry.path, item);
}

bool ArchiveFileSystem::IsDir(FileEntryData& entry)
{
    ArchiveItem item;
    return FindItemByPath(entry.path, item) && (item.flags & ArchiveStorageHeader::kNodeDirectory) != 0;
}

bool ArchiveFileSystem::Parent(FileEntryData& entry, std::string& parentPath)
{
    parentPath = DeleteLastPathNameComponent(entry.path);
    ArchiveItem item;
    return FindItemByPath(parentPath.c_str(), item);
}

bool ArchiveFileSystem::Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void*, uint32_t flags)
{
    std::string key = GetLocalPath(folder);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    const bool absolute = IsAbsoluteFilePath(folder);
    Mutex::AutoLock lock(m_Mutex);
    if (key.empty() ? m_Items.empty() : m_Items.count(key) == 0)
        return false;
    const std::string prefix = key.empty() ? std::string() : key + "/";
    for (auto it = m_Items.lower_bound(prefix); it != m_Items.end(); ++it)
    {
        const std::string& itemKey = it->first;
        if (itemKey.compare(0, prefix.size(), prefix) != 0)
            break;
        if (itemKey.size() == prefix.size())
            continue;
        if (!recursive && itemKey.find('/', prefix.size()) != std::string::npos)
            continue;
        FileEntryInfo info = {};
        const std::string path = absolute ? m_MountPoint + "/" + itemKey : itemKey;
        if (!CopyPathToBuffer(path.c_str(), path.size(), info.path))
            continue;
        info.isDirectory = (it->second.node->flags & ArchiveStorageHeader::kNodeDirectory) != 0;
        const size_t slash = path.rfind('/');
        const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        if (!IsFilteredByEnumerationFlags(info, name, flags))
            out.push_back(info);
    }
    return true;
}
