// httptest-server --port N --root DIR: serves a folder on 127.0.0.1 until SIGINT or SIGTERM
// (status 0).
#include "tools/StopSignals.h"
#include "tools/httptest/TestServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    const sigset_t stop = StopSignals::Block();
    int port = 0;
    std::string root;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--root") == 0)
            root = argv[i + 1];
    }
    if (root.empty() || port < 0 || port > 65535)
    {
        std::fprintf(stderr, "usage: httptest-server --port N --root DIR\n");
        return 1;
    }
    httplib::Server server;
    if (!server.set_mount_point("/", root))
    {
        std::fprintf(stderr, "httptest-server: %s is not a folder\n", root.c_str());
        return 1;
    }
    int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0)
    {
        std::fprintf(stderr, "httptest-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // A listener that ends by itself (a failed accept) wakes the main thread as a stop would.
    std::atomic<bool> stopping = false;
    std::atomic<bool> ended = false;
    std::atomic<bool> failed = false;
    std::thread listener(
        [&]
        {
            const bool served = server.listen_after_bind();
            ended = true;
            if (!stopping)
            {
                failed = !served;
                kill(getpid(), SIGTERM);
            }
        });
    // The port is told once the server accepts, so a stop that follows reaches a running server.
    while (!server.is_running() && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!ended)
    {
        std::printf("%d\n", bound);
        std::fflush(stdout);
    }
    StopSignals::Wait(stop);
    stopping = true;
    server.stop();
    listener.join();
    return failed ? 1 : 0;
}
