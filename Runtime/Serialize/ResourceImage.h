#pragma once
// ResourceImage: a whole file read into one 16-byte aligned buffer that the image owns.
// A file that cannot be read completely (missing, unreadable, shorter than its size) is
// logged and gives an empty image: no partly filled buffer passes as the file's content.
#include <cstddef>
#include <string>

class ResourceImage
{
public:
    explicit ResourceImage(const std::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const unsigned char* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }

private:
    void Release();

    unsigned char* m_Data = nullptr;
    size_t m_Size = 0;
};
