#include "Core/ZUQClientApi.h"

// Reading the request out of the URL comes with the exchange's codec; until then no
// URL carries a request.
bool ZUQClientApi::handleOpenURL(const std::string& url, const std::shared_ptr<ZUQClientApiDelegate>& delegate) {
    (void)url;
    (void)delegate;
    return false;
}
