// tetherdrift-server: the game's online services on one port.
#include "server/GameServer.h"
#include "server/Protocol.h"
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) {
    tdserver::ServerOptions options;
    std::string error;
    bool help = false;
    // Bad options end with status 2, while failures to open, create or bind below end with 1.
    if (!tdserver::ParseServerOptions(argc, argv, options, error, help)) {
        std::fprintf(stderr, "tetherdrift-server: %s\n%s", error.c_str(), tdserver::ServerUsage());
        return 2;
    }
    if (help) {
        std::fputs(tdserver::ServerUsage(), stdout);
        return 0;
    }
    // Seeding is a run of its own: it fills the board and exits without opening a port.
    if (options.seedBoard > 0) {
        std::unique_ptr<tdserver::Store> store = tdserver::OpenStore(options.db, error);
        if (!store) {
            std::fprintf(stderr, "tetherdrift-server: %s\n", error.c_str());
            return 1;
        }
        store->SeedBoard({"endless", 0}, tdserver::MadeUpScores(static_cast<std::size_t>(options.seedBoard)));
        std::fprintf(stderr, "tetherdrift-server: %lld made-up players added to the endless board\n",
                     options.seedBoard);
        return 0;
    }
    // With no verifier given, the program named tetherdrift in this executable's own folder is
    // used; argv[0] stands in when the /proc link cannot be read.
    if (options.verifier.empty()) {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        options.verifier = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "tetherdrift";
    }
    // SIGINT and SIGTERM stop the server cleanly; the other threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started: new threads inherit this mask, and sigwait needs the
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<tdserver::GameServer> server = tdserver::GameServer::Create(options, error);
    if (!server) {
        std::fprintf(stderr, "tetherdrift-server: %s\n", error.c_str());
        return 1;
    }
    const int port = server->Bind(error);
    if (port < 0) {
        std::fprintf(stderr, "tetherdrift-server: %s\n", error.c_str());
        return 1;
    }
    // A PostgreSQL URL can carry a password, so just the kind of store is printed.
    std::fprintf(stderr, "tetherdrift-server: listening on http://%s:%d (%s)\n", options.host.c_str(), port,
                 options.db.rfind("sqlite:", 0) == 0 ? options.db.c_str() : "PostgreSQL");
    // Waits in an ordinary thread, so Stop is called outside a signal handler and is not bound by
    // a handler's limits.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        std::fprintf(stderr, "tetherdrift-server: stopping\n");
        server->Stop();
    });
    server->Serve();
    // Served to the end without a signal (the listener failed): wake the stopper to leave.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses server and stopSignals by reference, so it has to finish before main's
    // locals are destroyed.
    stopper.join();
    return 0;
}
