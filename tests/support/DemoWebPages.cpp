/*
 * Answers HTTP requests for a handful of fixed pages kept in a table. demoWebPage() finds the
 * entry for the request's path and writes the log line into `said`; a POST to a page with a form
 * goes on to formAnswer(), which checks the fields, extends that line and builds the reply, and
 * anything else gets the page itself. Nothing is stored between requests. The HTML helpers at the
 * end are shared with other callers.
 */
#include "support/DemoWebPages.h"

#include <cctype>
#include <string_view>

namespace testsupport {
namespace {

// The views point at string literals, so table entries own nothing and last as long as the
// program.
struct DemoPage {
    std::string_view path; // the page's path, or the start of it when `prefix`
    bool prefix;
    std::string_view title;
    std::string_view text;
    // The page's form, sent back to the page's own address; none when empty.
    std::string_view form;
};

constexpr std::string_view kSessionPath = "/sid/platform:ios";

// The form names no action, so a browser posts it to the address the page was loaded from, session
// path included, and demoWebPage() matches it again.
constexpr std::string_view kFeedbackForm =
    "<form method=\"post\">"
    "<input type=\"hidden\" name=\"from\" value=\"app\">"
    "<textarea name=\"content\" placeholder=\"请输入您的意见和建议\"></textarea>"
    "<input type=\"text\" name=\"contact\" placeholder=\"联系方式（选填）\">"
    "<input type=\"submit\" value=\"提交反馈\">"
    "</form>";

// The action has to equal this page's path in kDemoPages, and the field names those formAnswer()
// reads. An unticked checkbox is not sent at all, so "agree" is then missing rather than empty.
constexpr std::string_view kRegistrationForm =
    "<form method=\"post\" action=\"/Reg2/regMobile/role/1\">"
    "<input type=\"tel\" name=\"mobile\" placeholder=\"请输入手机号码\">"
    "<input type=\"password\" name=\"password\" placeholder=\"请设置6-16位密码\">"
    "<select name=\"role\"><option value=\"1\" selected>我是老师</option><option value=\"2\">我是家长</option></select>"
    "<label><input type=\"checkbox\" name=\"agree\" value=\"yes\">我已阅读并同意《用户服务协议》</label>"
    "<button type=\"submit\">获取验证码</button>"
    "</form>";

constexpr DemoPage kDemoPages[] = {
    {"/feed/feedback", true, "意见反馈", "请留下您对岚州栖枫园的意见和建议，我们会尽快回复。", kFeedbackForm},
    {"/Reg2/regMobile/role/1", false, "注册", "请输入手机号码，注册岚州栖枫园账号。", kRegistrationForm},
    {"/UserPwd/index/", false, "找回密码", "请输入注册时的手机号码，我们将发送验证码。", ""},
    {"/QlSendMesHtml5/", false, "管理员登录", "学校管理员请用管理账号登录。", ""},
};

// Only the note is escaped; the page's text and form go in as markup. The note stands between the
// text and the form, which is how a refused form comes back with its reason.
std::string demoPageHTML(const DemoPage& page, std::string_view note = {}) {
    std::string body = "<p>" + std::string(page.text) + "</p>";
    if (!note.empty()) body += "<p>" + demoHTMLEscaped(note) + "</p>";
    return demoHTMLPageWithBody(page.title, body + std::string(page.form));
}

// A missing field reads as an empty one, so the checks in formAnswer() need no case of their own
// for it.
std::string paramOf(const LoopbackHttpServer::Request& request, const std::string& name) {
    auto it = request.params.find(name);
    return it == request.params.end() ? std::string() : it->second;
}

// A text as one line of the log: its line breaks as "\n", cut after 200 bytes.
std::string demoLoggedText(std::string_view text) {
    std::string out;
    // The 200 bytes are counted in the original text; the result can be longer, since a line break
    // becomes two characters. Carriage returns are dropped so that a CR LF pair shows as one
    // break.
    for (char c : text.substr(0, 200)) {
        if (c == '\r') continue;
        if (c == '\n') out += "\\n";
        else out += c;
    }
    if (text.size() > 200) out += "…";
    return out;
}

// Eleven digits starting with 1: "12345678901" passes, "1234567890" is one short. The cast matters
// because isdigit() is undefined for the negative values a plain char can hold.
bool isMobileNumber(const std::string& text) {
    if (text.size() != 11 || text[0] != '1') return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// What the school does with a page's form: the reply page, and the line for the log.
LoopbackHttpServer::Reply formAnswer(const DemoPage& page, const LoopbackHttpServer::Request& request,
                                     std::string& said) {
    auto html = [](std::string_view title, const std::string& body) {
        return LoopbackHttpServer::Reply{200, demoHTMLPageWithBody(title, body), "text/html; charset=utf-8", {}};
    };
    // The page is told by its form's text. Any other form is handled as the registration, so a
    // third form in the table needs a branch of its own here.
    if (page.form == kFeedbackForm) {
        const std::string content = paramOf(request, "content");
        const std::string contact = paramOf(request, "contact");
        // Starts true, so empty content counts as blank just as content of spaces and line breaks
        // does.
        bool blank = true;
        for (char c : content) blank = blank && std::isspace(static_cast<unsigned char>(c));
        if (blank) {
            said += ": feedback refused, nothing written";
            return LoopbackHttpServer::Reply{200, demoPageHTML(page, "请先写下您的意见和建议。"), "text/html; charset=utf-8",
                                             {}};
        }
        said += ": feedback received: \"" + demoLoggedText(content) + "\"" +
                (contact.empty() ? "" : " (contact \"" + demoLoggedText(contact) + "\")");
        return html("反馈成功", "<p>感谢您的反馈，我们已收到您的意见：</p><p>" + demoHTMLEscaped(content) +
                                    "</p><p>我们会尽快回复。</p>");
    }
    const std::string mobile = paramOf(request, "mobile");
    const std::string password = paramOf(request, "password");
    // Only "2" means a parent; a missing or unknown value counts as a teacher, the option selected
    // at first in the form.
    const std::string role = paramOf(request, "role") == "2" ? "parent" : "teacher";
    std::string refusal;
    if (!isMobileNumber(mobile)) refusal = "请输入正确的11位手机号码。";
    else if (password.size() < 6 || password.size() > 16) refusal = "请设置6-16位密码。";
    else if (paramOf(request, "agree") != "yes") refusal = "请先阅读并同意《用户服务协议》。";
    // The checks run in the order number, password, terms, and only the first failure is reported.
    // The page goes back with status 200, so the browser shows it like any other.
    if (!refusal.empty()) {
        said += ": registration refused: " + refusal;
        return LoopbackHttpServer::Reply{200, demoPageHTML(page, refusal), "text/html; charset=utf-8", {}};
    }
    said += ": a code sent to " + mobile + " for a " + role + "'s registration";
    // The number goes into the page unescaped, which relies on isMobileNumber() having let through
    // digits only.
    return html("验证码已发送", "<p>验证码已发送至 " + mobile + "，请注意查收短信。</p><p>演示学校的验证码总是 123456。</p>");
}

} // namespace

// Each input character is replaced once, so the "&" of an inserted entity is not escaped again:
// "a<b" becomes "a&lt;b". Single quotes stay as they are, so an attribute holding this text needs
// double quotes.
std::string demoHTMLEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string demoHTMLPage(std::string_view title, std::string_view text) {
    return demoHTMLPageWithBody(title, "<p>" + std::string(text) + "</p>");
}

// Both arguments are inserted as markup. Text that came from a request has to pass through
// demoHTMLEscaped() first.
std::string demoHTMLPageWithBody(std::string_view title, std::string_view body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + std::string(title) + "</title></head>\n<body><h1>" + std::string(title) +
           "</h1>" + std::string(body) + "</body></html>\n";
}

// The first matching entry answers. `said` is left untouched when none matches.
std::optional<LoopbackHttpServer::Reply> demoWebPage(const LoopbackHttpServer::Request& request, std::string& said) {
    for (const DemoPage& page : kDemoPages) {
        if (!page.prefix) {
            if (request.path != page.path) continue;
            said = request.method + " " + request.path + ": the page \"" + std::string(page.title) + "\"";
        } else {
            // The page with the user's session: its path, the session path, then the sid if any.
            const std::string expected = std::string(page.path) + std::string(kSessionPath);
            // The session path must end the address or be followed by a slash:
            // "/feed/feedback/sid/platform:ios/abc" gives the sid "abc", while
            // "/feed/feedback/sid/platform:ios2" is not this page.
            if (request.path != expected && !request.path.starts_with(expected + "/")) continue;
            const std::string sid = request.path.size() > expected.size() ? request.path.substr(expected.size() + 1) : "";
            said = request.method + " " + std::string(page.path) + ": the page \"" + std::string(page.title) + "\" " +
                   (sid.empty() ? "without a web session" : "for the web session " + sid);
        }
        if (request.method == "POST" && !page.form.empty()) return formAnswer(page, request, said);
        return LoopbackHttpServer::Reply{200, demoPageHTML(page), "text/html; charset=utf-8", {}};
    }
    return std::nullopt;
}

} // namespace testsupport
