#pragma once
// A test server in a child process, for benchmarks that measure the client alone: the child
// sets its routes, reports its port and lives until its parent ends.
#include "tools/httptest/TestServer.h"

#include <functional>
#include <sys/types.h>

namespace HttpTest
{
// The child's id with its port in port, or -1 when it did not start. Stop it with StopChild.
pid_t StartServerChild(const std::function<void(TestServer&)>& routes, int& port);
void StopChild(pid_t child);
} // namespace HttpTest
