/*
 * Hands the two addresses from the build settings to the URL opener and passes its result back to
 * the caller.
 */
#include "services/GameLinks.h"
#include "ServiceSettings.h"
#include "platform/UrlOpener.h"

std::string_view GameLinks::StorePageUrl() {
    return TD_STORE_PAGE_URL;
}
std::string_view GameLinks::WebPageUrl() {
    return TD_WEB_PAGE_URL;
}
bool GameLinks::OpenStorePage() {
    return CorvidGames::UrlOpener::Open(StorePageUrl());
}
bool GameLinks::OpenWebPage() {
    return CorvidGames::UrlOpener::Open(WebPageUrl());
}
