// The game code's file helpers for its own files: folders made level by level, whole-file
// reads and writes, appends and per-line writes. Operations with a bool answer log failures as
// errors and answer false; the folder, copy and delete operations check for existence first
// and let other file-system errors (std::filesystem::filesystem_error) through. '\' in a path
// given to the folder operations is read as '/'.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FileUtils
{
public:
    using WriteHandle = std::function<std::string(int index)>;

    static bool IsFileExist(const std::string& path);
    // The folders of the path, a last segment with a dot taken for a file name.
    static void CheckTargetPath(const std::string& path);
    static void CheckTargetDirectory(const std::string& folder);
    // The folder before the path's last '/'.
    static void EnsureDirectoryExists(const std::string& filePath);
    // Every file (not the sub-folders) of the source folder into the target folder.
    static void CopyPathFile(const std::string& sourceFolder, const std::string& targetFolder);
    static void CopyFile(const std::string& source, const std::string& target);
    static void DeleteFile(const std::string& path);
    // The folder and everything below it; links are removed, never followed.
    static void DeleteFolder(const std::string& folder);

    static bool GetFileInt(const std::string& path, int& value);
    // count decimal digits of value from digit position start (0 = units); -1 when start is
    // outside 0..9 or count is below 1.
    static int GetIntNumber(int value, int start, int count);
    // "HH:MM:SS" of a positive count of seconds.
    static std::string GetTimeDiffFormatString(int seconds);
    // One slot per column type; an empty piece becomes kVqSplitDefault unless its column is of
    // type kVqSplitTextType. Null for an empty text; more pieces than columns raise
    // System::IndexOutOfRangeException.
    static std::optional<std::vector<std::string>> VqSplit(const std::string& text,
                                                           const std::vector<std::string>& columnTypes, char separator);

    static bool WriteStringToFile(const std::string& path, const std::string& text);
    // The bytes themselves.
    static bool WriteBinaryDataToFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // The bytes through a temporary file in the same folder, renamed over the path: readers
    // and a later start see the old file or the new one, never a part of it. False (with an
    // error line) leaves the old file as it was.
    static bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
    static bool ReadStringFromFile(const std::string& path, std::vector<std::string>& lines);
    static bool AppendStringToFile(const std::string& path, const std::string& text);
    static bool WriteListToTextFile(const std::string& path, int count, const WriteHandle& handle);
    // The whole text of a file below the persistent data path; the empty text with a warning
    // when it cannot be read, with an error when there is no persistent data path.
    static std::string ReadContentFromPersistantFilepath(const std::string& name);
    // The folder that holds the application's data folder.
    static std::string GetApplicationProjectPath();

    static constexpr const char* kVqSplitTextType = "string";
    static constexpr const char* kVqSplitDefault = "0";
    static constexpr const char* kNoTimeLeftText = "00:00:00";
};
