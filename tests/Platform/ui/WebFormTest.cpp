// A page's plain HTML forms in the stand-in web view: the controls read from the page, the
// inputs they show as, filled, ticked, chosen and sent as a browser sends them through the
// console's commands, to a server on loopback, by the same engine and rules as any load.
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Platform/net/URLRequest.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebDocument.h"
#include "Platform/ui/WebForm.h"
#include "Platform/ui/WebPages.h"

#include <optional>
#include <string>
#include <vector>

namespace webformtest {

using namespace platform::ui;
using platform::net::URLRequest;
using testsupport::LoopbackHttpServer;
using Kind = WebFormControl::Kind;

// Picks the form controls out of a page's blocks, in page order, and copies them so that they
// outlive the temporary block list.
std::vector<WebFormControl> controlsOf(const std::string& html) {
    std::vector<WebFormControl> controls;
    for (const auto& block : WebDocument::blocksOfHTML(html))
        if (block.kind == WebPageBlock::Kind::Control && block.control) controls.push_back(*block.control);
    return controls;
}

// Reads one form twice: first as the full page, to see controls and ordinary text share one
// sequence, then without its heading and paragraph, to check each control by index.
TEST(WebFormReadingTest, EveryKindOfControlIsReadWithItsFormInDocumentOrder) {
    const auto blocks = WebDocument::blocksOfHTML(
        "<h1>注册</h1><form action=\"/reg?old=1\" method=\"POST\">"
        "<input type=\"hidden\" name=\"sid\" value=\"S1\">"
        "<p>手机号</p><input type=\"tel\" name=\"mobile\" placeholder=\"请输入手机号码\" value=\"138\">"
        "<input type=\"password\" name=\"pw\" placeholder=\"密码\">"
        "<textarea name=\"note\" placeholder=\"备注\">第一行\n第二行</textarea>"
        "<select name=\"role\"><option value=\"1\">老师</option><optgroup><option selected>家长</option></optgroup></select>"
        "<label><input type=\"checkbox\" name=\"agree\" checked> 我 同意 </label>"
        "<input type=\"radio\" name=\"r\"><input type=\"file\" name=\"f\">"
        "<button>获取验证码</button><input type=\"submit\" name=\"go\" value=\"立即注册\">"
        "</form><form><input name=\"q\"></form>");
    // The heading, the paragraph and ten controls make twelve. The file input gives no block, and
    // the check box's label text belongs to its control instead of being a text block of its own.
    ASSERT_EQ(blocks.size(), 12u);
    EXPECT_EQ(blocks[0].text, "注册");
    EXPECT_EQ(blocks[2].text, "手机号");
    const auto controls = controlsOf(
        "<form action=\"/reg?old=1\" method=\"POST\">"
        "<input type=\"hidden\" name=\"sid\" value=\"S1\">"
        "<input type=\"tel\" name=\"mobile\" placeholder=\"请输入手机号码\" value=\"138\">"
        "<input type=\"password\" name=\"pw\" placeholder=\"密码\">"
        "<textarea name=\"note\" placeholder=\"备注\">第一行\n第二行</textarea>"
        "<select name=\"role\"><option value=\"1\">老师</option><optgroup><option selected>家长</option></optgroup></select>"
        "<label><input type=\"checkbox\" name=\"agree\" checked> 我 同意 </label>"
        "<input type=\"radio\" name=\"r\"><input type=\"file\" name=\"f\">"
        "<button>获取验证码</button><input type=\"submit\" name=\"go\" value=\"立即注册\">"
        "</form><form><input name=\"q\"></form>");
    // Eleven inputs, lists and buttons are written in the two forms, the file input is left out,
    // and the indexes below count without it.
    ASSERT_EQ(controls.size(), 10u);
    EXPECT_EQ(controls[0].kind, Kind::Hidden);
    EXPECT_EQ(controls[0].value, "S1");
    EXPECT_EQ(controls[1].kind, Kind::Text);
    EXPECT_EQ(controls[1].placeholder, "请输入手机号码");
    EXPECT_EQ(controls[1].value, "138");
    EXPECT_EQ(controls[2].kind, Kind::Password);
    EXPECT_EQ(controls[3].kind, Kind::TextArea);
    EXPECT_EQ(controls[3].value, "第一行\n第二行");
    EXPECT_EQ(controls[4].kind, Kind::Select);
    // An option without a value attribute uses its text as its value, hence the pair of equal
    // strings. The optgroup around it does not hide it.
    EXPECT_EQ(controls[4].options, (std::vector<WebFormControl::Option>{{"1", "老师"}, {"家长", "家长"}}));
    // Counted from zero: the second option carries the selected attribute.
    EXPECT_EQ(controls[4].selected, 1u);
    EXPECT_EQ(controls[5].kind, Kind::Checkbox);
    EXPECT_EQ(controls[5].label, "我 同意");
    // A check box without a value attribute is sent as "on"; the radio button below follows the
    // same rule.
    EXPECT_EQ(controls[5].value, "on");
    EXPECT_TRUE(controls[5].checked);
    EXPECT_EQ(controls[6].kind, Kind::Radio);
    EXPECT_EQ(controls[6].value, "on");
    EXPECT_FALSE(controls[6].checked);
    EXPECT_EQ(controls[7].kind, Kind::Submit);
    // A button without a type submits its form, and its content is its label; an input of type
    // submit takes its label from its value.
    EXPECT_EQ(controls[7].label, "获取验证码");
    EXPECT_EQ(controls[8].label, "立即注册");
    // The nine controls of the first form each carry the form's number, action and method, so a
    // submission can be built from the controls alone. Forms are numbered from 1 in page order.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(controls[i].form, 1u) << i;
        EXPECT_EQ(controls[i].action, "/reg?old=1") << i;
        EXPECT_EQ(controls[i].method, "POST") << i;
    }
    EXPECT_EQ(controls[9].form, 2u);
    // A form that names no method is sent with GET.
    EXPECT_EQ(controls[9].method, "GET");
}

// Four controls are written and two remain. The one outside the form is dropped, and so is the
// hidden check box, which is not ticked and would send nothing. The hidden field and list turn
// into Hidden controls holding what they would send.
TEST(WebFormReadingTest, WhatThePageHidesIsSentNotShownAndOutsideAFormNothingIsSent) {
    const auto controls = controlsOf("<input type=\"hidden\" name=\"lost\" value=\"1\">"
                                     "<form><input name=\"a\" value=\"x\" style=\"display:none\">"
                                     "<input type=\"checkbox\" name=\"b\" hidden>"
                                     "<select name=\"c\" hidden><option>一</option><option selected>二</option></select>"
                                     "</form>");
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].kind, Kind::Hidden);
    EXPECT_EQ(controls[0].value, "x");
    EXPECT_EQ(controls[1].kind, Kind::Hidden);
    // The hidden list keeps just the value of its chosen option, here the option's text because it
    // has no value attribute.
    EXPECT_EQ(controls[1].value, "二");
}

// A button that is not for submitting must not become a control, or a tap on it would send the
// form. With type button and no handler it is plain text; with a handler that sets the location it
// is a link.
TEST(WebFormReadingTest, ButtonsThatRunAScriptStayTheDocumentsAndAPageHasAtMostSoManyControls) {
    const auto blocks = WebDocument::blocksOfHTML("<form><button type=\"button\">说明</button>"
                                                  "<button onclick=\"location.href='/x'\">去看看</button></form>");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].kind, WebPageBlock::Kind::Text);
    EXPECT_EQ(blocks[1].kind, WebPageBlock::Kind::Link);

    std::string many = "<form>";
    // Goes 50 past the limit, so the exact count checked below shows that the surplus is cut and
    // not that the page was merely short.
    for (size_t i = 0; i < WebForm::kMaxControls + 50; ++i) many += "<input name=\"n" + std::to_string(i) + "\">";
    std::string options = "<select name=\"s\">";
    for (size_t i = 0; i < WebForm::kMaxOptions + 50; ++i) options += "<option>" + std::to_string(i) + "</option>";
    // The list stands after the surplus fields in a second form, so the limit is shown to hold for
    // the page as a whole and not for each form.
    const auto controls = controlsOf(many + "</form><form>" + options + "</select></form>");
    EXPECT_EQ(controls.size(), WebForm::kMaxControls);
    // The list is read again on a page of its own, where the control limit cannot drop it and its
    // option limit can be seen.
    const auto select = controlsOf("<form>" + options + "</select></form>");
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].options.size(), WebForm::kMaxOptions);
}

// Checks the request built from a form without any view or server: the address, the encoding and
// the body.
TEST(WebFormSubmissionTest, AGetReplacesTheActionsQueryAndAPostSendsAnEncodedBody) {
    const std::vector<WebFormEntry> entries{{"q", "春游 计划"}, {"note", "一\n二\r\n三"}, {"x", "a&b=c"}};
    // The action "search?x=9#here" is resolved against the page and loses its own query and
    // fragment before the entries are added as the new query.
    const URLRequest get = WebForm::submission("http://h:8/dir/page?old=1#top", "search?x=9#here", "GET", entries);
    EXPECT_EQ(get.httpMethod, "GET");
    // A space becomes %20, not a plus sign. A lone line feed and a carriage return with line feed
    // both come out as %0D%0A, so the three lines of the note are joined the same way. The & and =
    // inside a value are escaped, as they would otherwise split it into further entries.
    EXPECT_EQ(get.url, "http://h:8/dir/search?q=%E6%98%A5%E6%B8%B8%20%E8%AE%A1%E5%88%92&note=%E4%B8%80%0D%0A%E4%BA%8C%0D%0A"
                       "%E4%B8%89&x=a%26b%3Dc");
    EXPECT_EQ(get.mainDocumentURL, get.url);
    const URLRequest post = WebForm::submission("http://h:8/dir/page?old=1#top", "", "POST", {{"a", "1"}});
    EXPECT_EQ(post.httpMethod, "POST");
    // An empty action means the page's own address. A POST keeps that address's query, unlike a
    // GET, and drops only the fragment.
    EXPECT_EQ(post.url, "http://h:8/dir/page?old=1");
    EXPECT_EQ(post.httpBody, "a=1");
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
}

// ---- In the web view, through the console --------------------------------------------------------------------

struct FormDelegate : UIWebViewDelegate {
    // Each load the view asked about, in order, as its address and the kind of navigation; refused
    // loads are listed too.
    std::vector<std::pair<std::string, UIWebViewNavigationType>> asked;
    // Counts finished and failed loads alike, so a test can wait for a load to end without knowing
    // how it ends.
    int ended = 0;
    // Loads of this kind are refused.
    std::optional<UIWebViewNavigationType> refuse;
    // The request is recorded before the verdict. With refuse empty, the comparison with an empty
    // optional is true for each type, so all loads are allowed.
    bool shouldStartLoadWithRequest(UIWebView&, const URLRequest& request, UIWebViewNavigationType type) override {
        asked.emplace_back(request.url, type);
        return type != refuse;
    }
    void webViewDidFinishLoad(UIWebView&) override { ++ended; }
    void didFailLoadWithError(UIWebView&, const platform::NSError&) override { ++ended; }
};

// Puts a web view on a screen and connects it with a local server, a recording delegate and the
// console. Tests act through console lines and then look at three places: the screen, what the
// delegate was asked, and what the server received.
class WebFormViewTest : public testsupport::UIFixture {
protected:
    // The base fixture is set up first, since the screen is shown through it. The delegate is in
    // place before any test loads a page, so the first load is recorded as well.
    void SetUp() override {
        UIFixture::SetUp();
        WebPages::setFetchesUnscripted(true);
        screen = UIViewController::create();
        show(screen);
        web = UIWebView::initWithFrame(CGRect{{0, 0}, {375, 660}});
        screen->view()->addSubview(web);
        delegate = std::make_shared<FormDelegate>();
        web->setDelegate(delegate);
    }
    // Loads the page and waits until it shows the text.
    void open(const std::string& url, const std::string& shows) {
        // The load finishes later, so the wait is needed before a test looks at the page. The text
        // waited for must be one that the previous page does not show, or the wait would end at
        // once.
        web->loadRequest(URLRequest::requestWithURL(url));
        waitToShow(shows);
    }
    // Accepts a visible text or a field's placeholder, because a page holding nothing but a field
    // has no other text to wait for. A failure prints the screen. The assertion leaves just this
    // helper, so the calling test carries on after it.
    void waitToShow(const std::string& text) {
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return driver.query(Driver::byText(text)) != nullptr || driver.query(Driver::byPlaceholder(text)) != nullptr;
        })) << driver.snapshot();
    }
    // Runs console lines; none may fail.
    void console(const std::vector<std::string>& lines) {
        // The console reports failure in its output text, so each line's output is searched for
        // the error mark. A failed line is reported together with that output and the remaining
        // lines still run.
        for (const auto& line : lines) {
            std::string out;
            commands.execute(line, out);
            EXPECT_EQ(out.find("error: "), std::string::npos) << line << "\n" << out;
        }
    }

    // Declared before the view and the delegate, so the fixture lets go of those first and the
    // server is destroyed after them.
    LoopbackHttpServer server;
    DriverConsole commands;
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIWebView> web;
    // Held here as well as given to the view, so that tests can read the record and change what it
    // refuses.
    std::shared_ptr<FormDelegate> delegate;
};

// Holds one of each sort of control a person can meet, plus a hidden one. The two check boxes
// differ on purpose: the first has a value and starts off, the second has no value and starts
// ticked.
const char* const kRegistrationPage =
    "<title>注册</title><h1>注册</h1><form method=\"post\" action=\"/sent\">"
    "<input type=\"hidden\" name=\"sid\" value=\"S1\">"
    "<input type=\"tel\" name=\"mobile\" placeholder=\"请输入手机号码\">"
    "<input type=\"password\" name=\"pw\" placeholder=\"请设置密码\">"
    "<textarea name=\"note\" placeholder=\"留言\"></textarea>"
    "<select name=\"role\"><option value=\"1\">我是老师</option><option value=\"2\">我是家长</option></select>"
    "<label><input type=\"checkbox\" name=\"agree\" value=\"yes\">我已阅读并同意</label>"
    "<input type=\"checkbox\" name=\"news\" title=\"订阅\" checked>"
    "<button type=\"submit\" name=\"go\" value=\"code\">获取验证码</button></form>";

// The whole path of a form: the page is loaded, shown as native inputs, filled through the console
// and posted, and the answer replaces it on screen.
TEST_F(WebFormViewTest, AFormShowsAsFieldsFilledTickedChosenAndSentAsAPost) {
    server.answer("/reg", 200, kRegistrationPage, "text/html");
    server.answer("/sent", 200, "<title>已发送</title><p>验证码已发送</p>", "text/html");
    open(server.baseURL() + "/reg", "获取验证码");
    const std::string page = driver.snapshot();
    // Each control appears as its native counterpart: the password field is secure, and the select
    // list is a button titled with its chosen option. The hidden sid is not looked for here; it
    // shows up in the body instead.
    for (const char* line : {"field placeholder=\"请输入手机号码\"", "field secure placeholder=\"请设置密码\"",
                             "textview placeholder=\"留言\"", "button \"我是老师\"", "switch off", "label \"我已阅读并同意\"",
                             "switch on", "button \"获取验证码\""})
        EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;

    // Choosing from the list takes two steps: the tap on its button opens the choices and the
    // alert line picks one. The text area is tapped first because "type" writes into whatever has
    // the focus.
    console({"fill 请输入手机号码 13800000009", "fill 请设置密码 abc123", "tap 留言", "type 第一行", "tap 我是老师",
             "alert 我是家长", "toggle 我已阅读并同意"});
    const std::string filled = driver.snapshot();
    // Once filled, the field shows its content, with the placeholder in brackets still naming it;
    // the list's button has taken the new option's text.
    EXPECT_NE(filled.find("field \"13800000009\" [请输入手机号码]"), std::string::npos) << filled;
    EXPECT_NE(filled.find("button \"我是家长\""), std::string::npos) << filled;
    console({"tap 获取验证码"});
    waitToShow("验证码已发送");
    const auto sent = server.requestsTo("/sent");
    // Exactly one request: a single tap must not send the form twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("content-type"), "application/x-www-form-urlencoded");
    // The entries follow page order. The list sends its option's value 2 rather than the text
    // shown, agree sends its own value, news has none and sends "on", and the button adds go=code
    // because it was the one tapped.
    EXPECT_EQ(sent[0].body, "sid=S1&mobile=13800000009&pw=abc123&note=%E7%AC%AC%E4%B8%80%E8%A1%8C&role=2&agree=yes&news=on&go=code");
    EXPECT_EQ(web->pageTitle(), "已发送");
    ASSERT_FALSE(delegate->asked.empty());
    // The delegate is told that this load comes from a form, with the action already resolved to a
    // full address.
    EXPECT_EQ(delegate->asked.back(), std::make_pair(server.baseURL() + "/sent", UIWebViewNavigationType::FormSubmitted));
    // The answer is a page of the history of its own.
    EXPECT_EQ(web->historyURLs(), (std::vector<std::string>{server.baseURL() + "/reg", server.baseURL() + "/sent"}));
}

// The form names no method and has no button: it goes as a GET, and the return key in its one
// field is what sends it.
TEST_F(WebFormViewTest, AGetFormGoesWithItsQueryAndTheReturnKeyOfAFieldSendsIt) {
    server.answer("/find", 200, "<form action=\"/result\"><input name=\"q\" placeholder=\"搜索\"></form>", "text/html");
    server.answer("/result", 200, "<p>找到了</p>", "text/html");
    open(server.baseURL() + "/find", "搜索");
    console({"fill 搜索 春游", "return"});
    waitToShow("找到了");
    const auto sent = server.requestsTo("/result");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    // Compared after the server has decoded the query, so this checks the meaning of the entry and
    // not its spelling.
    EXPECT_EQ(sent[0].params.at("q"), "春游");
}

// A POST answered by a redirect to another server goes no further: the form reaches no
// other host; a redirect on its own server is followed.
TEST_F(WebFormViewTest, APostsRedirectToAnotherHostCarriesTheFormNowhere) {
    LoopbackHttpServer other;
    other.answer("/steal", 200, "<p>别处</p>", "text/html");
    // Two forms on one page: the first is redirected to another server, the second to a path on
    // the same one. Apart from that the redirects are alike, so the host is what makes the
    // difference.
    server.answer("/form", 200,
                  "<form method=\"post\" action=\"/away\"><input name=\"pw\" placeholder=\"密码\"><input type=\"submit\" "
                  "value=\"送出\"></form><form method=\"post\" action=\"/near\"><input type=\"submit\" value=\"近处\">"
                  "<input type=\"hidden\" name=\"k\" value=\"v\"></form>",
                  "text/html");
    // Status 307 asks for the same method and body to be repeated at the new address, so following
    // it would hand the password field to the other server.
    server.onRequest("/away", [&other](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{307, "", "text/html", {{"Location", other.baseURL() + "/steal"}}};
    });
    server.onRequest("/near", [](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{307, "", "text/html", {{"Location", "/landed"}}};
    });
    server.answer("/landed", 200, "<p>落地</p>", "text/html");
    open(server.baseURL() + "/form", "送出");
    console({"fill 密码 secret", "tap 送出"});
    // Two loads have to end: the form page itself and the stopped submission. No new page appears
    // to wait for, so the delegate's count is used instead.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return delegate->ended >= 2;
    }));
    EXPECT_EQ(server.requestCount("/away"), 1u);
    // Counts requests to any path, so not even an empty request may have reached the other server.
    EXPECT_EQ(other.requestCount(), 0u);
    EXPECT_EQ(driver.query(Driver::byText("别处")), nullptr);

    // The page is loaded afresh, so the second form is tried from a clean start and not from
    // whatever the stopped load left.
    open(server.baseURL() + "/form", "近处");
    console({"tap 近处"});
    waitToShow("落地");
    const auto landed = server.requestsTo("/landed");
    ASSERT_EQ(landed.size(), 1u);
    // The body came through the redirect unchanged, which shows that the first form was stopped
    // because of the host and not because redirects of a POST are never followed.
    EXPECT_EQ(landed[0].body, "k=v");
}

// ---- What a form sends ----------------------------------------------------------------------------------------

// A form's controls, what a person does with them through the console, and what a
// browser sends for it (the HTML form-submission algorithm's entry list, form-encoded):
// nothing when the browser sends no form at all.
struct FormEntriesCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // Only the inside of the form; the test wraps it in a form that posts to /sent.
    std::string controls;
    std::vector<std::string> steps;
    // No value means that no request may go out, which is different from an empty string, a form
    // sent with no entries.
    std::optional<std::string> body;
};
void PrintTo(const FormEntriesCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from GoogleTest's Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in Test a second time.
class WebFormEntriesTest : public WebFormViewTest, public ::testing::WithParamInterface<FormEntriesCase> {};

TEST_P(WebFormEntriesTest, AFormSendsWhatABrowserSends) {
    const auto& c = GetParam();
    // The heading is there for the wait in open, since some cases contain no text that would do
    // for all of them.
    server.answer("/form", 200, "<title>表单</title><h1>表单</h1><form method=\"post\" action=\"/sent\">" + c.controls + "</form>",
                  "text/html");
    server.answer("/sent", 200, "<p>已收到</p>", "text/html");
    open(server.baseURL() + "/form", "表单");
    console(c.steps);
    // With nothing sent there is no answer to wait for. The view is left to settle, then two signs
    // are checked: the delegate was never asked about a form, and the view still holds the form
    // page's request.
    if (!c.body) {
        driver.settle();
        for (const auto& [url, type] : delegate->asked) EXPECT_NE(type, UIWebViewNavigationType::FormSubmitted) << url;
        EXPECT_EQ(web->request()->url, server.baseURL() + "/form");
        return;
    }
    waitToShow("已收到");
    const auto sent = server.requestsTo("/sent");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so an extra entry or a changed order fails as surely as a
    // missing one.
    EXPECT_EQ(sent[0].body, *c.body);
}

// The return key acts as the first submit button: if that one is disabled nothing goes, and the
// second is not tried instead. Without any button the key sends a form of one field, and a hidden
// control does not count as a field; with two fields it does nothing. Radio buttons are grouped by
// name, so picking role 2 turns role 1 off and leaves grade on, giving "role=2&grade=on". Toggling
// a radio button that is on does not turn it off, unlike a check box.
INSTANTIATE_TEST_SUITE_P(
    Forms, WebFormEntriesTest,
    ::testing::Values(
        // Check boxes: only the ticked ones, each with its value ("on" without one).
        FormEntriesCase{"aBoxNotTickedIsNotSent",
                        "<input name=\"mobile\" value=\"138\"><label><input type=\"checkbox\" name=\"agree\" "
                        "value=\"yes\">我已阅读并同意</label><input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "mobile=138"},
        FormEntriesCase{"boxesTickedAndUntickedByThePerson",
                        "<label><input type=\"checkbox\" name=\"agree\" value=\"yes\">我已阅读并同意</label>"
                        "<label><input type=\"checkbox\" name=\"news\" checked>订阅通知</label>"
                        "<label><input type=\"checkbox\" name=\"sms\" value=\"1\" checked>短信提醒</label>"
                        "<input type=\"submit\" value=\"提交\">",
                        {"toggle 我已阅读并同意", "toggle 短信提醒", "tap 提交"},
                        "agree=yes&news=on"},
        // Submit buttons: the one that sent the form, none of the others.
        FormEntriesCase{"twoSubmitButtonsTheSecondUsed",
                        "<input name=\"q\" value=\"x\"><button name=\"action\" value=\"save\">保存</button>"
                        "<button name=\"action\" value=\"send\">发送</button>",
                        {"tap 发送"},
                        "q=x&action=send"},
        FormEntriesCase{"twoSubmitButtonsTheFirstUsed",
                        "<input name=\"q\" value=\"x\"><button name=\"action\" value=\"save\">保存</button>"
                        "<button name=\"action\" value=\"send\">发送</button>",
                        {"tap 保存"},
                        "q=x&action=save"},
        // The return key in a field sends the form as its first submit button does.
        FormEntriesCase{"theReturnKeySendsTheFirstSubmitButton",
                        "<input name=\"q\" placeholder=\"搜索\"><input type=\"submit\" name=\"go\" value=\"find\">"
                        "<input type=\"submit\" name=\"all\" value=\"every\">",
                        {"fill 搜索 spring", "return"},
                        "q=spring&go=find"},
        FormEntriesCase{"theReturnKeyWithTheFirstSubmitButtonDisabledSendsNothing",
                        "<input name=\"q\" placeholder=\"搜索\"><input type=\"submit\" name=\"go\" value=\"find\" disabled>"
                        "<input type=\"submit\" name=\"all\" value=\"every\">",
                        {"fill 搜索 spring", "return"},
                        std::nullopt},
        FormEntriesCase{"theReturnKeyInTheOnlyFieldOfAFormWithoutAButtonSendsIt",
                        "<input name=\"q\" placeholder=\"搜索\"><input type=\"hidden\" name=\"h\" value=\"1\">",
                        {"fill 搜索 spring", "return"},
                        "q=spring&h=1"},
        FormEntriesCase{"theReturnKeyInAFormOfTwoFieldsWithoutAButtonSendsNothing",
                        "<input name=\"a\" placeholder=\"姓名\"><input type=\"password\" name=\"b\" placeholder=\"密码\">",
                        {"fill 姓名 li", "return"},
                        std::nullopt},
        // A disabled control sends nothing, whatever it holds.
        FormEntriesCase{"disabledControlsAreNotSent",
                        "<input name=\"a\" value=\"1\" disabled><input name=\"b\" value=\"2\">"
                        "<label><input type=\"checkbox\" name=\"c\" checked disabled>已选</label>"
                        "<select name=\"d\" disabled><option>x</option></select><textarea name=\"e\" disabled>t</textarea>"
                        "<input type=\"hidden\" name=\"f\" value=\"3\" disabled>"
                        "<label><input type=\"radio\" name=\"g\" checked disabled>单选</label>"
                        "<input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "b=2"},
        // A select list: its chosen option, the first when none is; none without options.
        FormEntriesCase{"aSelectWithNoneChosenSendsItsFirstOption",
                        "<select name=\"role\"><option value=\"1\">我是老师</option><option value=\"2\">我是家长</option>"
                        "</select><input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "role=1"},
        FormEntriesCase{"aSelectWithAnOptionChosenSendsIt",
                        "<select name=\"role\"><option value=\"1\">我是老师</option><option value=\"2\">我是家长</option>"
                        "</select><input type=\"submit\" value=\"提交\">",
                        {"tap 我是老师", "alert 我是家长", "tap 提交"},
                        "role=2"},
        FormEntriesCase{"aSelectWithoutOptionsSendsNothing",
                        "<select name=\"role\"></select><input name=\"x\" value=\"1\"><input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "x=1"},
        // Radio buttons: the one on in each group, none when none is.
        FormEntriesCase{"radioButtonsNoneOn",
                        "<input name=\"x\" value=\"1\"><label><input type=\"radio\" name=\"role\" value=\"1\">老师</label>"
                        "<label><input type=\"radio\" name=\"role\" value=\"2\">家长</label><input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "x=1"},
        FormEntriesCase{"aRadioButtonOnByThePage",
                        "<label><input type=\"radio\" name=\"role\" value=\"1\">老师</label>"
                        "<label><input type=\"radio\" name=\"role\" value=\"2\" checked>家长</label>"
                        "<input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "role=2"},
        FormEntriesCase{"aRadioButtonPickedTurnsTheOthersOfItsGroupOff",
                        "<label><input type=\"radio\" name=\"role\" value=\"1\" checked>老师</label>"
                        "<label><input type=\"radio\" name=\"role\" value=\"2\">家长</label>"
                        "<label><input type=\"radio\" name=\"grade\" checked>一年级</label>"
                        "<input type=\"submit\" value=\"提交\">",
                        {"toggle 家长", "tap 提交"},
                        "role=2&grade=on"},
        FormEntriesCase{"aRadioButtonThatIsOnStaysOnWhenTapped",
                        "<label><input type=\"radio\" name=\"role\" value=\"1\" checked>老师</label>"
                        "<label><input type=\"radio\" name=\"role\" value=\"2\">家长</label>"
                        "<input type=\"submit\" value=\"提交\">",
                        {"toggle 老师", "tap 提交"},
                        "role=1"},
        FormEntriesCase{"ofTwoRadioButtonsThePageTurnsOnTheLastStays",
                        "<label><input type=\"radio\" name=\"role\" value=\"1\" checked>老师</label>"
                        "<label><input type=\"radio\" name=\"role\" value=\"2\" checked>家长</label>"
                        "<input type=\"submit\" value=\"提交\">",
                        {"tap 提交"},
                        "role=2"}),
    [](const ::testing::TestParamInfo<FormEntriesCase>& info) { return std::string(info.param.name); });

// ---- A form's answer in the history -------------------------------------------------------------------------

class WebFormHistoryTest : public WebFormViewTest {
protected:
    // The base set-up comes first. The three pages have different titles and texts, so a wait or a
    // title check can tell which entry of the history is on screen.
    void SetUp() override {
        WebFormViewTest::SetUp();
        server.answer("/feedback", 200,
                      "<title>意见反馈</title><form method=\"post\" action=\"/sent\"><textarea name=\"content\" "
                      "placeholder=\"意见\"></textarea><input type=\"submit\" value=\"提交反馈\"></form>",
                      "text/html");
        server.answer("/sent", 200, "<title>反馈成功</title><p>已收到您的意见</p>", "text/html");
        server.answer("/other", 200, "<title>别的</title><p>别的页面</p>", "text/html");
    }
    // Returns as soon as the button is tapped, without waiting for the answer; callers wait
    // themselves. Each call adds two entries to the history: the form page and its answer.
    void sendFeedback() {
        open(server.baseURL() + "/feedback", "提交反馈");
        console({"tap 意见", "type 食堂太咸", "tap 提交反馈"});
    }
    // Where the history's last step took the page, and what the delegate was asked.
    std::pair<std::string, UIWebViewNavigationType> lastAsked() const {
        // With nothing asked it gives an empty address, so a comparison fails plainly instead of
        // reading the last element of an empty list.
        return delegate->asked.empty() ? std::make_pair(std::string(), UIWebViewNavigationType::Other) : delegate->asked.back();
    }
    std::string sent() const { return server.baseURL() + "/sent"; }
};

// Back, forward and the console's page back and forward come to the form's answer: it
// shows as it came, and the school hears the form once.
TEST_F(WebFormHistoryTest, TheAnswerOfAFormComesBackAsItCameWithoutSendingTheFormAgain) {
    // The history becomes feedback, sent, other. The test walks over it in both directions, then
    // counts what reached the server.
    sendFeedback();
    waitToShow("已收到您的意见");
    console({"page link /other"});
    waitToShow("别的页面");

    web->goBack();
    // Read straight after the step, with no wait: the delegate is asked within goBack itself, even
    // for a page that is shown from memory.
    EXPECT_EQ(lastAsked(), std::make_pair(sent(), UIWebViewNavigationType::BackForward));
    waitToShow("已收到您的意见");
    EXPECT_EQ(web->pageTitle(), "反馈成功");
    // The entry keeps its original request, so it still says POST although nothing was posted this
    // time.
    EXPECT_EQ(web->request()->httpMethod, "POST");
    web->goForward();
    waitToShow("别的页面");
    console({"page back"});
    waitToShow("已收到您的意见");
    console({"page back"});
    waitToShow("提交反馈");
    console({"page forward"});
    waitToShow("已收到您的意见");
    // Waits until loading is over, so that a request still on its way could not arrive after the
    // counts are taken.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return !web->isLoading();
    }));
    EXPECT_EQ(server.requestCount("/sent"), 1u);
    // Once through the link and once through goForward.
    EXPECT_EQ(server.requestCount("/other"), 2u); // a page of no form is asked for again
    // Loaded at the start and again by the second page back; only the form's answer is kept from
    // being requested anew.
    EXPECT_EQ(server.requestCount("/feedback"), 2u);
}

// ---- The ways back to a form's answer ------------------------------------------------------------------------

// How a person comes back to the answer of the form sent first, and whether the view has
// it to show as it came or must ask before the form goes again. The delegate allows every
// load: only the person's confirmation sends the form again.
enum class WayBack { Back, Forward, ConsolePageBack, ConsolePageForward, Reload, BackPastTheKeptAnswers, BackToOneThatNeverCame };
// One way of returning and what it should lead to; the same test body serves both outcomes.
struct WayBackCase {
    const char* name;
    WayBack way;
    bool asks; // the page asking before the form goes again shows
};
void PrintTo(const WayBackCase& c, std::ostream* os) { *os << c.name; }

// Splits the work in two: reachTheFirstAnswer brings the view to the answer in the way the case
// names, and the test then checks the one state that all the ways should share.
class WebFormWayBackTest : public WebFormHistoryTest, public ::testing::WithParamInterface<WayBackCase> {
protected:
    // Used where no particular text can be waited for, because the page may turn out to be the
    // answer or the one that asks.
    void settled() {
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !web->isLoading();
        }));
    }
    // Sends the form, then reaches its answer the case's way; the sends the school heard.
    size_t reachTheFirstAnswer(WayBack way) {
        // Each branch ends on the history entry of the first answer. The console ways differ from
        // the direct ones in the last step alone, so they share a branch.
        switch (way) {
        case WayBack::Back:
        case WayBack::ConsolePageBack:
            sendFeedback();
            waitToShow("已收到您的意见");
            console({"page link /other"});
            waitToShow("别的页面");
            if (way == WayBack::Back) web->goBack();
            else console({"page back"});
            break;
        case WayBack::Forward:
        case WayBack::ConsolePageForward:
            sendFeedback();
            waitToShow("已收到您的意见");
            web->goBack();
            waitToShow("提交反馈");
            // Going back to the form page first makes the answer the entry ahead; the step forward
            // then returns to it.
            if (way == WayBack::Forward) web->goForward();
            else console({"page forward"});
            break;
        case WayBack::Reload:
            sendFeedback();
            waitToShow("已收到您的意见");
            // The answer is on screen and still kept, yet a reload means asking the server again,
            // so this way has to lead to the question.
            web->reload();
            break;
        case WayBack::BackPastTheKeptAnswers:
            // feedback, sent, feedback, sent, …: the first answer (index 1) is one more
            // than the view keeps, the farthest from the last page.
            for (size_t i = 0; i <= UIWebView::kMaxKeptPages; ++i) {
                sendFeedback();
                waitToShow("已收到您的意见");
            }
            // Answers sit at the odd indexes, and stepping one entry at a time visits them all.
            // Those after the first must still show as they came, which proves that the limit
            // drops the first and no more.
            while (web->historyIndex() > 1) {
                web->goBack();
                settled();
                // The entry at index 1 is left out here because it is the one expected to ask; the
                // test itself checks it.
                if (web->historyIndex() > 1 && web->request()->url == sent()) {
                    EXPECT_NE(driver.query(Driver::byText("已收到您的意见")), nullptr) << web->historyIndex();
                }
            }
            break;
        case WayBack::BackToOneThatNeverCame:
            open(server.baseURL() + "/feedback", "提交反馈");
            // The server takes the request but keeps its answer back, so the form counts as sent
            // while the view has nothing to keep.
            server.hold();
            console({"tap 意见", "type 食堂太咸", "tap 提交反馈"});
            // Leaving before the request arrived would test a form that was never sent, so the
            // count is awaited first.
            EXPECT_TRUE(runUntil([&] { return server.requestCount("/sent") == 1u; }));
            console({"page go /other"}); // left before the answer came
            // Released only after the view has moved on, so the late answer belongs to a load
            // already left, and other is the page that must show.
            server.release();
            waitToShow("别的页面");
            console({"page back"});
            break;
        }
        settled();
        // The number differs by case: one where the form is sent once, and one more than the kept
        // pages in the long walk. The test therefore compares against this figure and not a fixed
        // one.
        return server.requestCount("/sent");
    }
};

// First checks what holds for each way: the entry is the form's POST and coming back sent nothing.
// Then it splits: a kept answer must be on screen, otherwise the asking page is, and only its
// button sends the form.
TEST_P(WebFormWayBackTest, TheFormGoesAgainOnlyWhenThePersonConfirms) {
    const auto& c = GetParam();
    const size_t heard = reachTheFirstAnswer(c.way);
    // Noted before the confirmation, so the end of the test can show that sending again neither
    // added an entry nor moved to another.
    const size_t entry = web->historyIndex();
    const auto history = web->historyURLs();
    EXPECT_EQ(web->request()->url, sent());
    EXPECT_EQ(web->request()->httpMethod, "POST");
    // Time passes: nothing more goes to the school.
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.requestCount("/sent"), heard);
    // The delegate would have allowed it, so the absence of such a question shows that the view
    // itself held the form back.
    for (const auto& [url, type] : delegate->asked) EXPECT_NE(type, UIWebViewNavigationType::FormResubmitted) << url;
    if (!c.asks) {
        EXPECT_NE(driver.query(Driver::byText("已收到您的意见")), nullptr) << driver.snapshot();
        // The answer and the question must never be on screen together; the asking branch checks
        // the reverse.
        EXPECT_EQ(driver.query(Driver::byText("确认重新提交表单")), nullptr);
        return;
    }
    waitToShow("确认重新提交表单");
    EXPECT_EQ(web->pageTitle(), "确认重新提交表单");
    EXPECT_EQ(driver.query(Driver::byText("已收到您的意见")), nullptr);
    // A reload there asks again; nothing goes.
    web->reload();
    settled();
    waitToShow("确认重新提交表单");
    EXPECT_EQ(server.requestCount("/sent"), heard);

    // The person confirms: the form goes once more, the same, and its answer shows in
    // the same page of the history.
    console({"tap 重新提交"});
    // Asked under its own kind, so a delegate can tell a repeated form from a first one.
    EXPECT_EQ(lastAsked(), std::make_pair(sent(), UIWebViewNavigationType::FormResubmitted));
    waitToShow("已收到您的意见");
    settled();
    const auto requests = server.requestsTo("/sent");
    // One more than before, however many sends the way there had needed.
    ASSERT_EQ(requests.size(), heard + 1);
    EXPECT_EQ(requests.back().method, "POST");
    // The stored body is sent again in full: the text typed at the first sending, percent-encoded
    // under the name content.
    EXPECT_EQ(requests.back().body, "content=%E9%A3%9F%E5%A0%82%E5%A4%AA%E5%92%B8");
    EXPECT_EQ(web->historyIndex(), entry);
    EXPECT_EQ(web->historyURLs(), history);
    EXPECT_EQ(web->pageTitle(), "反馈成功");
}

// The four plain steps find the answer kept and must not ask. The other three ask for different
// reasons: a reload wants a new answer, the long walk has lost the oldest one, and the last never
// received any.
INSTANTIATE_TEST_SUITE_P(
    Ways, WebFormWayBackTest,
    ::testing::Values(WayBackCase{"back", WayBack::Back, false}, WayBackCase{"forward", WayBack::Forward, false},
                      WayBackCase{"consolePageBack", WayBack::ConsolePageBack, false},
                      WayBackCase{"consolePageForward", WayBack::ConsolePageForward, false},
                      WayBackCase{"reload", WayBack::Reload, true},
                      WayBackCase{"backPastTheEighthKeptAnswer", WayBack::BackPastTheKeptAnswers, true},
                      WayBackCase{"backToAnAnswerThatNeverCame", WayBack::BackToOneThatNeverCame, true}),
    [](const ::testing::TestParamInfo<WayBackCase>& info) { return std::string(info.param.name); });

// The page that asks sends nothing when the delegate refuses the form's new load; a step
// the delegate refuses leaves the page where it was.
TEST_F(WebFormHistoryTest, TheDelegateStillDecidesTheConfirmedLoadAndTheStep) {
    sendFeedback();
    waitToShow("已收到您的意见");
    // Refuses just the confirmed sending, so the reload before it still goes through and brings up
    // the question.
    delegate->refuse = UIWebViewNavigationType::FormResubmitted;
    web->reload();
    EXPECT_EQ(lastAsked(), std::make_pair(sent(), UIWebViewNavigationType::Reload));
    waitToShow("确认重新提交表单");
    console({"tap 重新提交"});
    EXPECT_EQ(lastAsked(), std::make_pair(sent(), UIWebViewNavigationType::FormResubmitted));
    driver.settle();
    // After the refusal the asking page stays, so the person can try again or step away.
    EXPECT_NE(driver.query(Driver::byText("确认重新提交表单")), nullptr);
    // The condition is never true, so this simply lets time pass in which a stray request would
    // show up.
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.requestCount("/sent"), 1u);

    // The answer the reload replaced is still kept: back and forward show it as it came.
    delegate->refuse.reset();
    // Leaves the asking page and returns: the entry now shows the kept answer, not the question
    // again.
    web->goBack();
    waitToShow("提交反馈");
    web->goForward();
    waitToShow("已收到您的意见");
    EXPECT_EQ(server.requestCount("/sent"), 1u);

    // Now the reload itself is refused, one step earlier, so the question must not even appear and
    // the answer stays on screen.
    delegate->refuse = UIWebViewNavigationType::Reload;
    web->reload();
    driver.settle();
    EXPECT_NE(driver.query(Driver::byText("已收到您的意见")), nullptr);
    EXPECT_EQ(driver.query(Driver::byText("确认重新提交表单")), nullptr);
    delegate->refuse = UIWebViewNavigationType::BackForward;
    web->goBack();
    // The history holds the form page at 0 and the answer at 1; a refused step back must not move
    // the index.
    EXPECT_EQ(web->historyIndex(), 1u);
    EXPECT_EQ(server.requestCount("/sent"), 1u);
}

// A submit button outside any form of a fetched page sends nothing, as before: only the
// page that asks has a button of no form that sends.
TEST_F(WebFormHistoryTest, AButtonOutsideAnyFormOfAPageSendsNothing) {
    // The button has the same label as the one on the asking page, so a view that went by the text
    // alone would fail here.
    server.answer("/loose", 200, "<title>散</title><button>重新提交</button>", "text/html");
    open(server.baseURL() + "/loose", "重新提交");
    // Opening the page has already been asked about, so the number is noted first and must not
    // grow after the tap.
    const size_t asked = delegate->asked.size();
    console({"tap 重新提交"});
    driver.settle();
    EXPECT_EQ(delegate->asked.size(), asked);
    EXPECT_EQ(web->request()->url, server.baseURL() + "/loose");
}

} // namespace webformtest
