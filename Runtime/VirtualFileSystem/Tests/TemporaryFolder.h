/*
 * Makes a uniquely named directory, resolves relative names against it for the file helpers, and
 * deletes the whole tree on destruction.
 */
#pragma once
// Test helper: a fresh folder under /tmp for one test, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/orvane-vfs-XXXXXX";
        // mkdtemp fills in the X characters in place, hence the writable array.
        if (mkdtemp(pattern) != nullptr)
            m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_Path, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string Path(const std::string& relative) const { return m_Path + "/" + relative; }

    void Write(const std::string& relative, const std::string& content) const
    {
        // The temporary stream closes at the end of the statement, so the content is written out
        // before returning.
        std::ofstream(Path(relative), std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Path(relative), std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& relative) const
    {
        std::error_code error;
        // Links are not followed, so a dangling one still exists.
        return std::filesystem::exists(std::filesystem::symlink_status(Path(relative), error));
    }
    void MakeDirectory(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }

private:
    std::string m_Path;
};
