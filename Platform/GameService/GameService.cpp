/*
 * Holds one process-wide service pointer without owning it; the release store pairs with the
 * acquire load across threads.
 */
#include "Platform/GameService/GameService.h"

#include <atomic>

namespace GameService
{
namespace
{
std::atomic<Service*> s_Service{nullptr};
}

Service* GetGameService()
{
    return s_Service.load(std::memory_order_acquire);
}

void SetGameServiceForTests(Service* service)
{
    s_Service.store(service, std::memory_order_release);
}
} // namespace GameService
