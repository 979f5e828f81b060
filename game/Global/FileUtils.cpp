/*
 * Wraps C stdio and std::filesystem in static helpers that keep no state between calls. Whole-file
 * reads go through ReadWholeFile, plain writes and appends through WriteBytes; WriteFileAtomically
 * instead hands its bytes to StoreFileAtomically. The folder functions turn '\' into '/' before
 * they look for the last segment or create anything, and the two copy functions call them so that
 * the target folder is there first. The remaining functions parse or format small values.
 */
#include "game/Global/FileUtils.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/AtomicFileStore.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/PlatformNumbers.h"
#include "game/Global/TextSplit.h"
#include "scripting-api/CompositeFormat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string ForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Creates each prefix of the folder (segments joined with '/', each followed by '/').
void CreateLevelByLevel(const std::string& folder)
{
    if (folder.empty() || fs::is_directory(folder))
        return;
    std::string prefix;
    for (const std::string& segment : SplitText(folder, '/'))
    {
        prefix += segment;
        prefix += '/';
        // create_directory makes one level only and fails when the parent is missing, so the
        // prefixes must be tried from the top down: "a/b/c" tries "a/", then "a/b/", then
        // "a/b/c/".
        if (!fs::exists(prefix))
            fs::create_directory(prefix);
    }
}

std::string FailureText()
{
    return std::strerror(errno);
}

// Writes the bytes to a file opened with the mode; false with an error line naming what failed.
bool WriteBytes(const std::string& path, const char* mode, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr)
    {
        LogModule::Error("{0}: {1}", path, FailureText());
        return false;
    }
    // An empty vector may hand over a null data pointer, so nothing is passed to fwrite for size
    // 0; the open alone then creates or empties the file.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // The stream buffers, so a full disk may show only when fclose flushes. The close therefore
    // counts toward success, and it runs after a failed write too so that the handle is released.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        LogModule::Error("{0}: {1}", path, FailureText());
        return false;
    }
    return true;
}

// Appends to the text without clearing it, so callers pass an empty string. A false answer after a
// read error can leave the part read so far in it.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before fclose ends the stream.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}
} // namespace

// The error_code overload makes an unreachable path answer false instead of throwing. A folder
// answers false as well.
bool FileUtils::IsFileExist(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void FileUtils::CheckTargetPath(const std::string& path)
{
    std::string folder = ForwardSlashes(path);
    const size_t slash = folder.rfind('/');
    const size_t dot = folder.rfind('.');
    // The dot must come after the last slash to mark a file name: "a/b/c.txt" creates "a/b", while
    // "a/b.c/d" is taken as folders throughout. A bare "c.txt" leaves the folder empty, and
    // nothing is created.
    if (dot != std::string::npos && dot != 0 && (slash == std::string::npos || dot > slash))
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    CreateLevelByLevel(folder);
}

void FileUtils::CheckTargetDirectory(const std::string& folder)
{
    CreateLevelByLevel(ForwardSlashes(folder));
}

void FileUtils::EnsureDirectoryExists(const std::string& filePath)
{
    const std::string path = ForwardSlashes(filePath);
    const size_t slash = path.rfind('/');
    // Without a slash there is no folder part, and a slash at position 0 means the root, which
    // needs no creating.
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = path.substr(0, slash);
    if (!fs::is_directory(folder))
        fs::create_directories(folder);
}

void FileUtils::CopyPathFile(const std::string& sourceFolder, const std::string& targetFolder)
{
    if (!fs::is_directory(sourceFolder))
        return;
    CheckTargetPath(targetFolder);
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceFolder))
    {
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), targetFolder + "/" + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }
}

void FileUtils::CopyFile(const std::string& source, const std::string& target)
{
    if (!fs::exists(source))
        return;
    EnsureDirectoryExists(target);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
}

void FileUtils::DeleteFile(const std::string& path)
{
    // symlink_status looks at the link itself, so a link is removed and its target stays. A folder
    // passes neither test and is left alone.
    if (fs::is_regular_file(fs::symlink_status(path)) || fs::is_symlink(fs::symlink_status(path)))
        fs::remove(path);
}

void FileUtils::DeleteFolder(const std::string& folder)
{
    if (fs::is_directory(fs::symlink_status(folder)))
        fs::remove_all(folder);
}

bool FileUtils::GetFileInt(const std::string& path, int& value)
{
    // Set before the first return, so each false answer leaves 0 in the value.
    value = 0;
    if (!IsFileExist(path))
        return false;
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        LogModule::Error("{0}: {1}", path, FailureText());
        return false;
    }
    try
    {
        value = ParsePlatformInt32(text);
        return true;
    }
    catch (const System::Exception&)
    {
        LogModule::Error("the file holds no whole number: {0}", text);
        value = 0;
        return false;
    }
}

int FileUtils::GetIntNumber(int value, int start, int count)
{
    if (start < 0 || start > 9 || count < 1)
        return -1;
    int64_t result = 0;
    // Position 9 is the last digit an int can have, and the next power of ten would not fit the
    // divisor, so a larger count is cut short there. For 12345 with start 1 and count 3 the steps
    // add 4, 30 and 200, giving 234.
    for (int i = 0; i < count && start + i <= 9; ++i)
    {
        // Powers of ten up to 10^9 are exact in single precision.
        const int divisor = static_cast<int>(std::pow(10.0f, static_cast<float>(start + i)));
        const int weight = static_cast<int>(std::pow(10.0f, static_cast<float>(i)));
        result += static_cast<int64_t>(value / divisor % 10) * weight;
    }
    return static_cast<int>(result);
}

std::string FileUtils::GetTimeDiffFormatString(int seconds)
{
    if (seconds <= 0)
        return kNoTimeLeftText;
    // D2 is a minimum width: 3661 seconds give "01:01:01", and 360000 seconds give "100:00:00".
    const OrvaneEngine::FormatArgument args[] = {seconds / 3600, seconds % 3600 / 60, seconds % 60};
    return OrvaneEngine::FormatComposite("{0:D2}:{1:D2}:{2:D2}", args, 3);
}

std::optional<std::vector<std::string>> FileUtils::VqSplit(const std::string& text,
                                                           const std::vector<std::string>& columnTypes, char separator)
{
    if (text.empty())
        return std::nullopt;
    // Slots beyond the last piece stay empty strings whatever their column type; the default is
    // filled in only for a piece that is present but empty.
    std::vector<std::string> slots(columnTypes.size());
    const std::vector<std::string> pieces = SplitText(text, separator);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (i >= columnTypes.size())
            throw System::IndexOutOfRangeException("Index was outside the bounds of the array.");
        // The type is lowered in a copy, so "String" and "string" both count as text. The pieces
        // "5", "" and "" under int, String and int become "5", "" and "0".
        std::string type = columnTypes[i];
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        slots[i] = !pieces[i].empty() ? pieces[i] : type != kVqSplitTextType ? kVqSplitDefault : "";
    }
    return slots;
}

bool FileUtils::WriteStringToFile(const std::string& path, const std::string& text)
{
    return WriteBytes(path, "wb", text.data(), text.size());
}

bool FileUtils::WriteBinaryDataToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteBytes(path, "wb", bytes.data(), bytes.size());
}

bool FileUtils::WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    // One store serves every write of downloaded or copied bytes: a crash or a full disk
    // mid-write leaves the old file whole (or none), never a truncated one.
    std::string failure;
    if (StoreFileAtomically(path, data, size, &failure))
        return true;
    LogModule::Error("{0}: {1}", path, failure);
    return false;
}

bool FileUtils::AppendStringToFile(const std::string& path, const std::string& text)
{
    return WriteBytes(path, "ab", text.data(), text.size());
}

bool FileUtils::WriteListToTextFile(const std::string& path, int count, const WriteHandle& handle)
{
    // The text is complete before the file is opened, so a handle that throws leaves an existing
    // file untouched. No line breaks are added: the handle must return its own.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += handle ? handle(i) : std::string();
    return WriteBytes(path, "wb", text.data(), text.size());
}

bool FileUtils::ReadStringFromFile(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        LogModule::Error("{0}: {1}", path, FailureText());
        return false;
    }
    lines = SplitLines(text);
    return true;
}

std::string FileUtils::ReadContentFromPersistantFilepath(const std::string& name)
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    // With an empty base the joined path would start at the file-system root.
    if (base.empty())
    {
        LogModule::Error("no persistent data path to read {0} from", name);
        return std::string();
    }
    const std::string path = base + "/" + name;
    std::string text;
    if (!ReadWholeFile(path, text))
    {
        LogModule::Warn("{0}: {1}", path, FailureText());
        return std::string();
    }
    return text;
}

std::string FileUtils::GetApplicationProjectPath()
{
    const char* bundle = OrvaneApplicationDir();
    // The "/Data" added here is cut off again at the last slash, so "/x/app" comes back as
    // "/x/app". A null folder is replaced by empty text because std::string cannot be built from
    // null.
    const std::string dataPath = std::string(bundle ? bundle : "") + "/Data";
    return dataPath.substr(0, dataPath.rfind('/'));
}
