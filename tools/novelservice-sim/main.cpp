// novelservice-sim [--port N] [--catalogue FILE] [--signing-key KEY] [--cert-out FILE] [--plain]
//                  [--knob KIND=FAULT]... [--pages DIR]: serves the novel catalogue on 127.0.0.1 until SIGINT or
// SIGTERM (status 0). TLS with a self-signed certificate unless --plain; --cert-out writes that
// certificate where the app's --ca-file can read it. Kinds: titles, contents, changes, chapter;
// faults: error, malformed, nonobject, 500, slow, stall, close.
#include "tools/StopSignals.h"
#include "tools/novelservice-sim/NovelServiceSim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    // Runs before the server is constructed, because threads started later inherit the signal mask
    // in force at that moment. The returned set is what StopSignals::Wait takes at the end of
    // main.
    const sigset_t stop = StopSignals::Block();
    int port = 0;
    bool tls = true;
    std::string catalogue, key, certOut, pages;
    std::vector<std::pair<NovelServiceSim::Kind, NovelServiceSim::Knob>> knobs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--plain")
        {
            tls = false;
            // The one option without a value, so it must leave the loop before the check that
            // demands a following argument.
            continue;
        }
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "novelservice-sim: %s needs a value\n", option.c_str());
            return 1;
        }
        // Takes the next argument as it stands, even one that looks like an option: "--pages
        // --plain" sets pages to "--plain" and leaves TLS on.
        const std::string value = argv[++i];
        if (option == "--port")
            port = std::atoi(value.c_str());
        else if (option == "--catalogue")
            catalogue = value;
        else if (option == "--signing-key")
            key = value;
        else if (option == "--cert-out")
            certOut = value;
        else if (option == "--pages")
            pages = value;
        else if (option == "--knob")
        {
            const size_t equals = value.find('=');
            NovelServiceSim::Kind kind;
            NovelServiceSim::Knob knob;
            // The npos test has to come first, since equals + 1 would wrap to 0 without an '='.
            // "chapter=slow" splits into "chapter" and "slow". kind and knob start uninitialised
            // and are used only after both lookups succeed.
            if (equals == std::string::npos || !NovelServiceSim::KindNamed(value.substr(0, equals), kind) ||
                !NovelServiceSim::KnobNamed(value.substr(equals + 1), knob))
            {
                std::fprintf(stderr, "novelservice-sim: bad knob %s\n", value.c_str());
                return 1;
            }
            knobs.emplace_back(kind, knob);
        }
        else
        {
            std::fprintf(stderr, "novelservice-sim: unknown option %s\n", option.c_str());
            return 1;
        }
    }
    if (catalogue.empty() || port < 0 || port > 65535)
    {
        std::fprintf(stderr, "usage: novelservice-sim --catalogue FILE [--port N] [--signing-key KEY] "
                             "[--cert-out FILE] [--plain] [--knob KIND=FAULT]... [--pages DIR]\n");
        return 1;
    }
    std::ifstream file(catalogue);
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<NovelServiceSim::Novel> novels;
    std::string error;
    // A file that cannot be opened leaves error empty, so the message then ends at the path; a
    // parse failure adds its reason.
    if (!file || !NovelServiceSim::ParseCatalogue(text.str(), novels, error))
    {
        std::fprintf(stderr, "novelservice-sim: bad catalogue %s %s\n", catalogue.c_str(), error.c_str());
        return 1;
    }
    NovelServiceSim::Server server(std::move(novels), key, tls, port);
    // The test is on the server's own port, not the requested one, because 0 is also the default
    // request.
    if (server.Port() == 0)
    {
        std::fprintf(stderr, "novelservice-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    for (const auto& [kind, knob] : knobs)
        server.SetKnob(kind, knob);
    if (!pages.empty())
        server.ServePages(pages,
                          [](const std::string& line)
                          {
                              std::printf("novelservice-sim: %s\n", line.c_str());
                              std::fflush(stdout);
                          });
    if (!certOut.empty())
    {
        std::error_code failed;
        // Asking for a certificate together with --plain ends with status 1 before any copy is
        // tried. The error_code overload returns false on a file system error, where the other one
        // would throw.
        if (!tls || !std::filesystem::copy_file(server.CertificateFile(), certOut,
                                                std::filesystem::copy_options::overwrite_existing, failed))
        {
            std::fprintf(stderr, "novelservice-sim: cannot write the certificate to %s\n", certOut.c_str());
            return 1;
        }
    }
    // Printed after the certificate copy and flushed at once, so a script that waits for this line
    // on a pipe can already read the certificate file.
    std::printf("novelservice-sim: %s serving %s\n", server.BaseURL().c_str(), catalogue.c_str());
    std::fflush(stdout);
    StopSignals::Wait(stop);
    return 0;
}
