#pragma once
// The game server: players and their tokens, the verified world leaderboard, the remote values,
// analytics events, crash reports and feedback, over HTTP with JSON.
#include "server/RunVerifier.h"
#include "server/Store.h"
#include <atomic>
#include <memory>
#include <string>

namespace tdserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string db;          // sqlite:PATH or postgres://...
    std::string configPath;  // the remote values served by GET /v1/config; empty: none
    std::string allowOrigin; // the browser build's origin for CORS ("*" for any); empty: none
    std::string verifier;    // the game program that re-simulates runs (--verify)
    int verifyWorkers = 0;   // 0: one per core
    int threads = 0;         // HTTP worker threads; 0: a few per core
    double rate = 50;        // requests a second per token, sustained
    double burst = 200;      // and in a burst
    bool quiet = false;
    long long seedBoard = 0; // --seed-board N: fill the endless board with N made-up players, then exit
};

class GameServer {
public:
    // Opens the store and migrates it; null with a message.
    static std::unique_ptr<GameServer> Create(const ServerOptions& options, std::string& error,
                                              std::unique_ptr<RunVerifier> verifier = nullptr);
    ~GameServer();

    // Binds the address; the port actually bound (for port 0); -1 with a message.
    int Bind(std::string& error);
    // Serves until Stop() (blocking).
    void Serve();
    void Stop();

private:
    struct Impl;
    explicit GameServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Parses the server's command line; false with a message (usage errors).
bool ParseServerOptions(int argc, char** argv, ServerOptions& out, std::string& error, bool& help);
const char* ServerUsage();

} // namespace tdserver
