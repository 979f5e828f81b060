// The simulated application server as a command: `appserver-sim --port N --script FILE`.
// It listens on 127.0.0.1 only, serves one client connection at a time and prints one line per
// notable event. Port 0 picks a free port; the chosen one is printed first.
#include "LogicCpp/Network/WireSettings.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
int Usage()
{
    fprintf(stderr, "usage: appserver-sim --port N [--script FILE]\n");
    return 2;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        const ssize_t written = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (written <= 0)
        {
            if (written < 0 && errno == EINTR)
                continue;
            return false;
        }
        at += static_cast<size_t>(written);
    }
    return true;
}

void Serve(int client, AppServerSim::AppServer& server, size_t& logged)
{
    server.OnConnect();
    unsigned char buffer[4096];
    while (server.IsConnected())
    {
        pollfd watch{client, POLLIN, 0};
        if (poll(&watch, 1, 1000) < 0 && errno != EINTR)
            break;
        if ((watch.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            server.FeedFromClient(buffer, static_cast<size_t>(got));
        }
        const std::string out = server.TakeToClient();
        if (!out.empty() && !WriteAll(client, out))
            break;
        for (; logged < server.Log().size(); ++logged)
            printf("%s\n", server.Log()[logged].c_str());
        fflush(stdout);
    }
    server.Disconnect();
}
} // namespace

int main(int argc, char** argv)
{
    long port = -1;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
        {
            char* end = nullptr;
            port = strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || port < 0 || port > 65535)
                return Usage();
        }
        else if (arg == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else
            return Usage();
    }
    if (port < 0)
        return Usage();

    std::string script;
    if (!scriptPath.empty())
    {
        std::ifstream file(scriptPath, std::ios::binary);
        if (!file)
        {
            fprintf(stderr, "appserver-sim: cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    AppServerSim::SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    std::string error;
    if (!AppServerSim::ReadScriptSettings(script, settings, error))
    {
        fprintf(stderr, "appserver-sim: %s\n", error.c_str());
        return 1;
    }
    AppServerSim::AppServer server(settings);
    if (!AppServerSim::ApplyScript(script, server, error))
    {
        fprintf(stderr, "appserver-sim: %s\n", error.c_str());
        return 1;
    }

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return 1;
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from another machine
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0)
    {
        fprintf(stderr, "appserver-sim: cannot listen on 127.0.0.1:%ld: %s\n", port, strerror(errno));
        return 1;
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    printf("listening on 127.0.0.1:%u\n", ntohs(address.sin_port));
    fflush(stdout);

    size_t logged = 0;
    for (;;)
    {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        printf("client connected\n");
        fflush(stdout);
        Serve(client, server, logged);
        close(client);
        printf("client disconnected\n");
        fflush(stdout);
    }
    close(listener);
    return 0;
}
