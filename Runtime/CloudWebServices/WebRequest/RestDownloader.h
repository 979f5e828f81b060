#pragma once
// The sinks of a REST client's outcome: RestDownloader only notes that the request ended
// (completed or aborted) and tells its listener; RestFileDownloader also writes the body into
// a file, replacing what the file held once the body is complete (an abort or a failed write
// leaves the old file as it was).
#include "Runtime/Utilities/AtomicFileStore.h"

#include <cstddef>
#include <string>

class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnRestDownloaderDone(RestDownloader& downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

class RestDownloader
{
public:
    virtual ~RestDownloader() = default;
    virtual size_t OnReceiveData(const void* data, size_t length);
    virtual void OnReceiveContentLength(size_t) {}
    virtual void OnCompleteContent();
    virtual void OnAbort();
    bool IsDone() const { return m_Done; }
    bool IsAborted() const { return m_Aborted; }
    void ClearDone() { m_Done = m_Aborted = false; }
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

protected:
    bool m_Done = false;
    bool m_Aborted = false;
    IRestDownloaderListener* m_Listener = nullptr;
};

class RestFileDownloader : public RestDownloader
{
public:
    ~RestFileDownloader() override { CloseFile(); }
    // Creates the file when absent; false when it cannot.
    virtual bool Initialize(const std::string& path);
    size_t OnReceiveData(const void* data, size_t length) override;
    void OnReceiveContentLength(size_t length) override { m_ContentLength = length; }
    void OnCompleteContent() override;
    void OnAbort() override;
    size_t GetBytesWritten() const { return m_BytesWritten; }
    // A write or the final replacement failed: the file holds what it held before.
    bool StoreFailed() const { return m_OpenFailed; }

protected:
    void CloseFile();

    bool m_Initialized = false;
    bool m_FileOpened = false;
    bool m_OpenFailed = false;
    std::string m_FilePath;
    AtomicFileWriter m_Writer;
    size_t m_ContentLength = 0;
    size_t m_BytesWritten = 0;
};
