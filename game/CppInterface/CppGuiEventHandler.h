// Sends user-interface events (a control id, an event type and strings) to the native library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgGuiEvent;
}
} // namespace CppMsg

namespace CppInterface
{
class CppGuiEventHandler
{
public:
    CppGuiEventHandler();
    ~CppGuiEventHandler();

    void Handle(int32_t ctrlId, int32_t eventType, const std::vector<std::string>& infos = {});

    // Tests see each event instead of the native library; null sends them on again.
    using Sink = std::function<void(int32_t ctrlId, int32_t eventType, const std::vector<std::string>& infos)>;
    static void SetSinkForTests(Sink sink);

private:
    std::unique_ptr<CppMsg::CppMsgGuiEvent> m_Event; // reused for every event
};
} // namespace CppInterface
