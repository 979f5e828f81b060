#include "Runtime/CloudWebServices/WebRequest/RestDownloader.h"

size_t RestDownloader::OnReceiveData(const void*, size_t length)
{
    return length;
}

void RestDownloader::OnCompleteContent()
{
    m_Done = true;
    m_Aborted = false;
    if (m_Listener != nullptr)
        m_Listener->OnRestDownloaderDone(*this);
}

void RestDownloader::OnAbort()
{
    m_Done = true;
    m_Aborted = true;
    if (m_Listener != nullptr)
        m_Listener->OnRestDownloaderDone(*this);
}

void RestFileDownloader::CloseFile()
{
    if (m_File != nullptr)
        std::fclose(m_File);
    m_File = nullptr;
    m_FileOpened = false;
}

bool RestFileDownloader::Initialize(const std::string& path)
{
    CloseFile();
    m_BytesWritten = 0;
    m_OpenFailed = false;
    m_FilePath = path;
    // "a" creates a missing file and leaves an existing one as it is until data arrives.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return false;
    std::fclose(file);
    m_Initialized = true;
    return true;
}

size_t RestFileDownloader::OnReceiveData(const void* data, size_t length)
{
    if (m_OpenFailed)
        return 0;
    if (!m_FileOpened)
    {
        m_File = std::fopen(m_FilePath.c_str(), "wb");
        if (m_File == nullptr)
        {
            m_OpenFailed = true;
            return 0;
        }
        m_FileOpened = true;
    }
    const size_t written = std::fwrite(data, 1, length, m_File);
    m_BytesWritten += written;
    return written;
}

void RestFileDownloader::OnCompleteContent()
{
    if (m_Initialized)
        CloseFile();
    RestDownloader::OnCompleteContent();
}

void RestFileDownloader::OnAbort()
{
    if (m_Initialized)
        CloseFile();
    RestDownloader::OnAbort();
}
