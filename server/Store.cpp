/*
 * Picks the store from the prefix of its URL and migrates it before the caller sees it.
 */
#include "server/Store.h"
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include <chrono>

namespace tdserver {

bool IsStoreUrl(std::string_view url) {
    // "sqlite:" is 7 characters, so the size test refuses a URL with no path. OpenStore repeats
    // these tests; change both together.
    return (url.rfind("sqlite:", 0) == 0 && url.size() > 7) || url.rfind("postgres://", 0) == 0 ||
           url.rfind("postgresql://", 0) == 0;
}

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<Store> OpenStore(const std::string& url, std::string& error) {
    std::unique_ptr<Store> store;
    if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) {
        store = SqliteStore::Open(url.substr(7), error);
    } else if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0) {
        store = PostgresStore::Open(url, error);
    } else {
        error = "--db needs sqlite:PATH or postgres://..., got \"" + url + "\"";
        return nullptr;
    }
    // A failed migration destroys the store just opened and leaves its message in error.
    if (store && !store->Migrate(error)) return nullptr;
    return store;
}

} // namespace tdserver
