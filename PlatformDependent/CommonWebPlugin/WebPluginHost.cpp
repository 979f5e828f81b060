/*
 * Connects the engine's WebStreamHost interface to this plugin by forwarding each call to the
 * streams, the script messages or the hash. One static object serves both GetWebPluginHost and
 * ScopedWebPluginHost.
 */
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"

#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"
#include "Runtime/Misc/WebStreamHost.h"

namespace
{
class WebPluginStreamHost final : public WebStreamHost
{
public:
    WebStream* CreateStream(const std::string& url, const Hash128& hash, uint32_t crc, bool cached) override
    {
        // The stream starts with reference count 0, so the caller must Retain it; the last Release
        // destroys it.
        return new OrvaneWebStream(url, hash, crc, cached);
    }
    void UpdateAllStreams() override { OrvaneWebStream::UpdateAllOrvaneWebStreams(); }
    void ProcessSendMessages() override { WebScripting::Get().ProcessSendMessages(); }
    // Without the leading :: this would call itself.
    std::string GenerateHash(const void* data, size_t length) override { return ::GenerateHash(data, length); }
};

WebPluginStreamHost s_WebPluginStreamHost;
} // namespace

WebStreamHost& GetWebPluginHost()
{
    return s_WebPluginStreamHost;
}

ScopedWebPluginHost::ScopedWebPluginHost()
{
    SetWebStreamHost(&s_WebPluginStreamHost);
}

ScopedWebPluginHost::~ScopedWebPluginHost()
{
    // Clears the host and does not restore an earlier one, so scopes must not be nested.
    SetWebStreamHost(nullptr);
}
