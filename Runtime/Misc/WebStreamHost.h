#pragma once
// WebStreamHost: the web plugin the application links, which decodes asset bundles from
// downloads while they arrive, names the bundle cache's folders and carries messages from
// native code to scripts. The engine reaches it only through the host the application
// registers at start-up and removes at shut-down. Without one (a tool, a unit test) the base
// class answers: downloads get no stream (their bundles are unavailable), cached bundles
// cannot be named and no message arrives.
#include <cstddef>
#include <cstdint>
#include <string>

struct Hash128;

// One download's bundle decode. The download's thread feeds it; the main thread waits on it
// and integrates the bundle. Reference counted: the last Release destroys it.
class WebStream
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;

    // On the download's thread. final marks the end of the body, whatever its outcome.
    virtual void FeedDownloadData(const void* bytes, size_t length, bool final) = 0;
    // A body that will never be fed to its end: every wait on the stream ends.
    virtual void Fail(const std::string& error) = 0;
    virtual void UpdateProgress() = 0;
    virtual void WaitForThreadDecompression() = 0;
    virtual void SetDecompressionPriority(int priority) = 0;
    virtual uint64_t GetEstimatedDownloadSize() const = 0;

    // Failed, or all data fed and marked ready.
    virtual bool IsFinished() const = 0;
    virtual bool IsFailed() const = 0;
    virtual bool IsCached() const = 0;
    virtual std::string GetError() const = 0;
    virtual uint32_t GetBytesFed() const = 0;
    // The decoded bundle's instance id, integrated on first call (main thread); 0 without one.
    virtual int GetAssetBundleInstanceId() = 0;

protected:
    ~WebStream() = default;
};

class WebStreamHost
{
public:
    virtual ~WebStreamHost() = default;

    // A new stream for a download that holds an archive, reference count 0; null: none.
    virtual WebStream* CreateStream(const std::string& url, const Hash128& hash, uint32_t crc, bool cached)
    {
        return nullptr;
    }
    // Once per frame: streams fed to the end become ready.
    virtual void UpdateAllStreams() {}
    // Once per frame: the messages native code sent to scripts are delivered.
    virtual void ProcessSendMessages() {}
    // The 40-digit name of the cache folder of a text; empty: the name cannot be made.
    virtual std::string GenerateHash(const void* data, size_t length) { return std::string(); }
};

// The registered host, else the default (logged the first time it answers after start-up or
// after the host went away).
WebStreamHost& GetWebStreamHost();
// Not owned; null removes the host.
void SetWebStreamHost(WebStreamHost* host);
