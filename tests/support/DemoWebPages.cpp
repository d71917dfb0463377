#include "support/DemoWebPages.h"

#include <string_view>

namespace testsupport {
namespace {

struct DemoPage {
    std::string_view path; // the page's path, or the start of it when `prefix`
    bool prefix;
    std::string_view title;
    std::string_view text;
};

constexpr std::string_view kSessionPath = "/sid/platform:ios";

constexpr DemoPage kDemoPages[] = {
    {"/feed/feedback", true, "意见反馈", "请留下您对岚州栖枫园的意见和建议，我们会尽快回复。"},
    {"/Reg2/regMobile/role/1", false, "注册", "请输入手机号码，注册岚州栖枫园账号。"},
    {"/UserPwd/index/", false, "找回密码", "请输入注册时的手机号码，我们将发送验证码。"},
    {"/QlSendMesHtml5/", false, "管理员登录", "学校管理员请用管理账号登录。"},
};

std::string demoPageHTML(const DemoPage& page) { return demoHTMLPage(page.title, page.text); }

} // namespace

std::string demoHTMLPage(std::string_view title, std::string_view text) {
    return demoHTMLPageWithBody(title, "<p>" + std::string(text) + "</p>");
}

std::string demoHTMLPageWithBody(std::string_view title, std::string_view body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + std::string(title) + "</title></head>\n<body><h1>" + std::string(title) +
           "</h1>" + std::string(body) + "</body></html>\n";
}

std::optional<LoopbackHttpServer::Reply> demoWebPage(const LoopbackHttpServer::Request& request, std::string& said) {
    for (const DemoPage& page : kDemoPages) {
        if (!page.prefix) {
            if (request.path != page.path) continue;
            said = request.method + " " + request.path + ": the page \"" + std::string(page.title) + "\"";
        } else {
            // The page with the user's session: its path, the session path, then the sid if any.
            const std::string expected = std::string(page.path) + std::string(kSessionPath);
            if (request.path != expected && !request.path.starts_with(expected + "/")) continue;
            const std::string sid = request.path.size() > expected.size() ? request.path.substr(expected.size() + 1) : "";
            said = request.method + " " + std::string(page.path) + ": the page \"" + std::string(page.title) + "\" " +
                   (sid.empty() ? "without a web session" : "for the web session " + sid);
        }
        return LoopbackHttpServer::Reply{200, demoPageHTML(page), "text/html; charset=utf-8", {}};
    }
    return std::nullopt;
}

} // namespace testsupport
