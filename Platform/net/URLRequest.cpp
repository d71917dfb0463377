/*
 * Builds requests and looks up or sets their header fields by a linear search that ignores case.
 */
#include "Platform/net/URLRequest.h"

#include <algorithm>
#include <cctype>

namespace platform::net {
namespace {

bool sameFieldName(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    // unsigned char keeps bytes above 127 valid for tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

URLRequest URLRequest::requestWithURL(std::string url) {
    URLRequest request;
    request.url = std::move(url);
    // Copied from request.url, because url has been moved from.
    request.mainDocumentURL = request.url;
    return request;
}

std::string URLRequest::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [field, value] : allHTTPHeaderFields)
        if (sameFieldName(field, name)) return value;
    return {};
}

void URLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& name) {
    for (auto& [field, old] : allHTTPHeaderFields) {
        if (sameFieldName(field, name)) {
            // Setting "accept" after "Accept" keeps the first spelling and its place.
            old = value;
            return;
        }
    }
    allHTTPHeaderFields.emplace_back(name, value);
}

} // namespace platform::net
