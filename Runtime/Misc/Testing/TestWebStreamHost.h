#pragma once
// Test host: a web stream host a test registers in place of the web plugin. It records the
// streams asked for (their URLs) and gives none; cache names are "key-<text>" of the named
// text. Registers itself while it lives.
#include "Runtime/Misc/WebStreamHost.h"

#include <string>
#include <vector>

class TestWebStreamHost : public WebStreamHost
{
public:
    TestWebStreamHost() { SetWebStreamHost(this); }
    ~TestWebStreamHost() override { SetWebStreamHost(nullptr); }
    TestWebStreamHost(const TestWebStreamHost&) = delete;
    TestWebStreamHost& operator=(const TestWebStreamHost&) = delete;

    std::vector<std::string> streamRequests;
    int updates = 0;
    int messageDeliveries = 0;

    WebStream* CreateStream(const std::string& url, const Hash128&, uint32_t, bool) override
    {
        streamRequests.push_back(url);
        return nullptr;
    }
    void UpdateAllStreams() override { ++updates; }
    void ProcessSendMessages() override { ++messageDeliveries; }
    std::string GenerateHash(const void* data, size_t length) override
    {
        return "key-" + std::string(static_cast<const char*>(data), length);
    }
};
