#pragma once
// A loopback HTTP server for tests (cpp-httplib on 127.0.0.1, port chosen by the
// system). It records every request, whatever the method, and answers by path:
// a fixed reply, a script, or 404 with an empty body for a path it does not know
// (unless a script for other paths is given).
// It can hold its replies back until released, to let a request time out. Every
// method is thread-safe; scripts run on the server's threads.
//
//   LoopbackHttpServer server;
//   MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, server.baseURL());
//   server.answer("/user/login.do", 200, R"({"error_code":0})");
//   runUntil([&] { return server.requestCount() == 1; });
//   server.requests()[0].params.at("mobile");
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;        // decoded, without the query
        std::string query;       // raw, after "?"; empty when none
        std::string body;        // raw
        std::string contentType; // the Content-Type header; empty when none
        // The decoded form parameters: of the body for a form-encoded body, else of the query.
        std::map<std::string, std::string> params;
        // Every header field as it came, names in lower case (a repeated name: its last value).
        std::map<std::string, std::string> headers;
        // The value of a header field (any case of its name); "" when absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::map<std::string, std::string> headers; // further headers, e.g. "Location"
    };
    using Script = std::function<Reply(const Request&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" without a trailing "/".
    std::string baseURL() const;

    void answer(const std::string& path, int status, std::string body,
                std::string contentType = "application/json");
    void onRequest(const std::string& path, Script script);
    // Answers every path that has no reply or script of its own (instead of the 404).
    void onOtherPath(Script script);

    // While held, requests are recorded and their replies wait (up to 30 s).
    void hold();
    void release();

    // A reply to `path` that comes as the test feeds it: its status line and headers,
    // announcing `length` bytes, go at once; then each piece given to feed() (pieces go
    // to the path's latest request), in order, until the reply is whole. A reply left waiting ends short (its connection closes)
    // at endTrickles(), at the server's end, or after 30 s without a piece.
    void trickle(const std::string& path, size_t length, std::string contentType);
    void feed(const std::string& path, const std::string& bytes);
    void endTrickles();

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Only the requests to `path` (other requests the app makes meanwhile left out).
    std::vector<Request> requestsTo(const std::string& path) const;
    size_t requestCount(const std::string& path) const;

    // "a=1&b=%26" to its pairs: "+" is a space, %XX a byte; a pair without "=" has an empty value.
    static std::map<std::string, std::string> decodeForm(const std::string& text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

} // namespace testsupport
