#pragma once
// Shared by the server's tests: stores of both kinds in throwaway places, a verifier that reads
// made-up replays, and a server on an ephemeral loopback port.
#include "server/GameServer.h"
#include "server/Protocol.h"
#include "server/Store.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <sstream>
#include <string>
#include <thread>

namespace servertest {

using json = nlohmann::json;
namespace fs = std::filesystem;

inline fs::path TempDir(const std::string& tag) {
    std::string t = (fs::temp_directory_path() / ("td-server-test-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
    return t;
}

// One throwaway PostgreSQL cluster for the whole test program (scripts/pg-cluster.sh), stopped
// and removed at exit; each test gets a database of its own in it.
class PostgresCluster {
public:
    static PostgresCluster& Shared() {
        static PostgresCluster c;
        return c;
    }
    ~PostgresCluster() {
        if (!dir_.empty()) {
            const std::string cmd = std::string("bash '") + TD_PG_CLUSTER + "' stop '" + dir_.string() + "'";
            [[maybe_unused]] const int rc = std::system(cmd.c_str());
        }
    }
    // A new, empty database's URL; empty (with the reason in `error`) when there is no cluster.
    std::string NewDatabase(std::string& error) {
        if (base_.empty()) {
            error = problem_;
            return {};
        }
        static std::atomic<int> n{0};
        const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(n++);
        try {
            pqxx::connection c(base_);
            pqxx::nontransaction w(c);
            w.exec("CREATE DATABASE " + name);
        } catch (const std::exception& e) {
            error = e.what();
            return {};
        }
        return base_.substr(0, base_.rfind('/') + 1) + name;
    }

private:
    PostgresCluster() {
        dir_ = TempDir("pg");
        const std::string cmd =
            std::string("bash '") + TD_PG_CLUSTER + "' start '" + dir_.string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && fgets(buf, sizeof buf, p))
            out += buf;
        const int rc = p ? pclose(p) : -1;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        const auto lastLine = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
        if (rc != 0 || lastLine.rfind("postgres://", 0) != 0) {
            problem_ = "no PostgreSQL cluster could be started: " + out;
            return;
        }
        base_ = lastLine;
        std::ifstream pw(dir_ / "password");
        std::string password;
        std::getline(pw, password);
        setenv("PGPASSWORD", password.c_str(), 1);
    }
    fs::path dir_;
    std::string base_, problem_;
};

enum class StoreKind { Sqlite, Postgres };

inline std::string KindName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A fresh store URL of the kind; fails the test when none can be had.
inline std::string NewStoreUrl(StoreKind kind, const fs::path& dir) {
    if (kind == StoreKind::Sqlite) return "sqlite:" + (dir / "server.sqlite3").string();
    std::string error;
    std::string url = PostgresCluster::Shared().NewDatabase(error);
    if (url.empty()) ADD_FAILURE() << error;
    return url;
}

// Made-up replays "TDRP FAKE CLAIMED REAL PLAYER MODE LEVEL" (the game's magic first, as the client
// looks for it): the real score is what the "simulation"
// makes; PLAYER "-" names nobody.
class FakeVerifier final : public tdserver::RunVerifier {
public:
    tdserver::RunCheck Verify(const std::string& replay) override {
        tdserver::RunCheck c;
        std::istringstream in(replay);
        std::string tdrp, magic, player, mode;
        long long claimed = 0, real = 0;
        int level = 0;
        if (!(in >> tdrp >> magic >> claimed >> real >> player >> mode >> level) || magic != "FAKE") {
            c.status = tdserver::RunCheck::Status::Unreadable;
            c.reason = "not a replay";
            return c;
        }
        c.claimedScore = claimed;
        c.score = real;
        c.player = player == "-" ? "" : player;
        c.mode = mode;
        c.level = level;
        c.frames = real * 60;
        c.status = claimed == real ? tdserver::RunCheck::Status::Valid : tdserver::RunCheck::Status::Mismatch;
        if (claimed != real) c.reason = "the score differs";
        ++calls;
        return c;
    }
    std::atomic<int> calls{0};
};

inline std::string FakeReplay(long long claimed, long long real, const std::string& player = "-",
                              const std::string& mode = "endless", int level = 0,
                              const std::string& salt = "") {
    return "TDRP FAKE " + std::to_string(claimed) + " " + std::to_string(real) + " " + player + " " + mode +
           " " + std::to_string(level) + " " + salt;
}

// A server on 127.0.0.1 and an ephemeral port, serving on a thread of its own.
class RunningServer {
public:
    explicit RunningServer(tdserver::ServerOptions o,
                           std::unique_ptr<tdserver::RunVerifier> verifier = nullptr) {
        o.host = "127.0.0.1";
        o.port = 0;
        if (!verifier) {
            auto fake = std::make_unique<FakeVerifier>();
            fake_ = fake.get();
            verifier = std::move(fake);
        }
        std::string error;
        server_ = tdserver::GameServer::Create(o, error, std::move(verifier));
        if (!server_) throw std::runtime_error(error);
        port_ = server_->Bind(error);
        if (port_ < 0) throw std::runtime_error(error);
        thread_ = std::thread([this] { server_->Serve(); });
        // Serve() has begun accepting once a request is answered.
        httplib::Client c(Url());
        for (int i = 0; i < 200 && !c.Get("/healthz"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~RunningServer() {
        server_->Stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    FakeVerifier* Fake() const { return fake_; }

private:
    std::unique_ptr<tdserver::GameServer> server_;
    FakeVerifier* fake_ = nullptr;
    int port_ = -1;
    std::thread thread_;
};

struct Account {
    long long id = 0;
    std::string token;
};

inline Account Register(httplib::Client& c, const std::string& name = "") {
    auto r = name.empty() ? c.Post("/v1/players", "", "application/json")
                          : c.Post("/v1/players", json{{"name", name}}.dump(), "application/json");
    Account a;
    if (!r || r->status != 201) {
        ADD_FAILURE() << "registration failed: "
                      << (r ? std::to_string(r->status) + " " + r->body : "no answer");
        return a;
    }
    json j = json::parse(r->body);
    a.id = j["player_id"];
    a.token = j["token"];
    return a;
}

inline httplib::Headers Bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

inline long long Metric(httplib::Client& c, const std::string& name) {
    auto r = c.Get("/metrics");
    if (!r) return -1;
    std::istringstream in(r->body);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + " ", 0) == 0) return std::stoll(line.substr(name.size() + 1));
    return -1;
}

} // namespace servertest
