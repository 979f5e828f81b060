#include "Runtime/CloudWebServices/WebRequest/RestDownloader.h"

#include <cstdio>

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
    m_Writer.Abandon();
    m_FileOpened = false;
}

bool RestFileDownloader::Initialize(const std::string& path)
{
    CloseFile();
    m_BytesWritten = 0;
    m_OpenFailed = false;
    m_FilePath = path;
    // "a" creates a missing file and leaves an existing one as it is until the body is stored.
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
        if (!m_Writer.Open(m_FilePath))
        {
            m_OpenFailed = true;
            return 0;
        }
        m_FileOpened = true;
    }
    if (!m_Writer.Write(data, length))
    {
        m_OpenFailed = true;
        return 0;
    }
    m_BytesWritten += length;
    return length;
}

void RestFileDownloader::OnCompleteContent()
{
    if (m_FileOpened && !m_Writer.Commit())
        m_OpenFailed = true;
    m_FileOpened = false;
    RestDownloader::OnCompleteContent();
}

void RestFileDownloader::OnAbort()
{
    CloseFile();
    RestDownloader::OnAbort();
}
