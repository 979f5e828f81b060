// accountsite-sim --port N: the simulated account site on https://127.0.0.1:N until stopped.
// Prints the address, the certificate a client must trust, and the one test account.
#include "tools/StopSignals.h"
#include "tools/accountsite-sim/AccountSiteSim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: accountsite-sim --port N\n");
            return 1;
        }
    }
    // Stopping by signal still runs the site's destructor, which removes its certificate.
    const sigset_t stop = StopSignals::Block();
    AccountSiteSim::AccountSite site(port);
    if (site.Port() <= 0)
    {
        std::fprintf(stderr, "accountsite-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    site.AddAccount({"player", "secret", false});
    std::printf("%s\ncertificate %s\naccount player, password secret\n", site.Url().c_str(),
                site.CertificateFile().c_str());
    std::fflush(stdout);
    StopSignals::Wait(stop);
    return 0;
}
