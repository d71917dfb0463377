// The links of the splash page, one row per user. Kept so the user database has
// its whole layout; the splash page itself takes its links from the server.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

void MISSQLiteHandler::insertSplashWithURL(const std::optional<std::string>& splashURL,
                                           const std::optional<std::string>& activityURL, int64_t userId) {
    update("replace into splash_screen_table (userId, splashURL, activityURL) values (?,?,?)",
           {userId, splashURL, activityURL});
}

std::map<std::string, std::string> MISSQLiteHandler::querySplashInfo() {
    std::map<std::string, std::string> info;
    auto rs = query("select *from splash_screen_table");
    if (rs && rs->next()) {
        // A NULL link is left out rather than stored as an empty text.
        if (auto url = rs->stringForColumn("splashURL")) info["splashURL"] = *url;
        if (auto url = rs->stringForColumn("activityURL")) info["activityURL"] = *url;
    }
    return info;
}
