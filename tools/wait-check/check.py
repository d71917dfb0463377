#!/usr/bin/env python3
"""Every page that waits on the message server, in the built app on the demo school,
against each way of losing its request: the server killed at the request (kill), a
live connection that never answers it (mute), the server down when the page asks
(down), the server answering 40 s late (late), and the server never answering one
request while a second of the same kind is asked (two). After each, no spinner or wait
overlay is left on screen; then the server is back, the page asks again and shows the
answer.

A request a live connection leaves unanswered past its deadline (30 s from its sending)
means the replies of that connection can no longer be matched to their requests: the
app must end the connection and sign in again on a new one. So under mute, late and
two the app must end the connection the request went out on, after the deadline and
not before, and connect again; under late the held answer must find that connection
gone (nothing it says reaches the app); under two no second request of the kind may go
out on that connection while the first is unanswered (its answer would be taken for the
first's), but for a kind whose replies name the request they answer.

usage: check.py [--build DIR] [--out DIR] [--modes kill,mute,down,late,two] [page ...]
Prints one line per page and way, and ends with status 1 when one failed; what the app
printed, the proxy's log and the screens are kept in the out folder.
"""
import argparse, os, re, sys, tempfile, time, traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from console import App, errors

NOTICES = ["tap NavigationAndTabBar.bundle/NavigationButtonFuction", "tap 发通知", "wait 1"]
CONTACTS = ["tab 校园", "tap Campus.bundle/Contact", "wait 1"]
FAVOURITES = ["tap NavigationAndTabBar.bundle/NavigationButtonFuction", "tap 收藏夹", "wait 1"]
FIND_USER = CONTACTS + ["tap NavigationAndTabBar.bundle/NavigationButtonFuction", "tap 添加好友", "wait 1",
                        "fill 请输入手机号或栖枫园号 13900000009"]
SEARCH_ACCOUNTS = ["tab 校园", "tap Campus.bundle/Public", "wait 1",
                   "tap NavigationAndTabBar.bundle/NavigationButtonAdd", "type 教育"]
SETTINGS = ["tab 互动", "tap NavigationAndTabBar.bundle/NavigationButtonSetting", "wait 1", "tap 功能设置"]
# A conversation of 张小雨妈妈 and 刘子涵爸爸, begun from the message tab's "聊天".
TWO_PARENTS = ["drag 0 1500", "tap MISNotification.bundle/SendChat", "wait 1", "tap 选择接收人", "wait 1",
               "tap 张小雨妈妈", "tap 刘子涵爸爸", "tap 确定(2人)", "wait 1", "type 下周一的家长会请两位准时参加。",
               "tap 发送", "wait 2", "drag 0 1500", "tap 刘子涵爸爸等...(2人)", "wait 1"]
RECORD = "下周三下午两点召开家长会，请各位家长准时参加，收到请回执。"
RECEIVED = "本周五下午全校大扫除，请各班主任组织学生参加。"

# A page: the way there, the ask, the request's command, asking again once the server
# is back, and a text the answer shows ("alert:<text>": the message of an alert). A first
# step of asking again "?<text>|<step>" is taken only when the screen shows the text ("?"
# alone: an alert or sheet). A sixth item, where there is one, gives a way of losing its
# own answer text.
PAGES = {
    "notice-publish": (NOTICES + ["toggle 三年级二班", "tap 确认(3)", "wait 1", "tap 还可以输入200字",
                                  "type 周五春游，请准备午餐。"],
                       ["tap 发布"], 0x6103, ["?|alert 0", "tap 发布"], "互动"),
    "notice-records": ([], NOTICES + ["tap 通知记录"], 0x6109, ["back", "wait 1"] + NOTICES + ["tap 通知记录"], RECORD),
    # A detail the server could not be asked stays empty; it is asked again on its next opening.
    "notice-detail": (NOTICES + ["tap 通知记录", "wait 1"], ["tap " + RECORD], 0x6111,
                      ["?通知详情|back", "tap " + RECORD], "三年级二班"),
    "received-notice-detail": (["drag 0 -200", "tap " + RECEIVED, "wait 1"], ["tap " + RECEIVED], 0x6111,
                               ["?通知详情|back", "tap " + RECEIVED], "教务处"),
    "chat-older-history": (["tap 张小雨妈妈", "wait 1"], ["pull"], 0x2112, ["pull"], "张小雨妈妈"),
    "group-send-status": (["drag 0 -300", "tap 三年级二班", "wait 1", "fill 输入上限190字 明天春游，请准备午餐。", "return",
                           "wait 2"],
                          ["tap Message.Bundle/Msg_send_status_success.png"], 0x2119,
                          ["back", "tap Message.Bundle/Msg_send_status_success.png"], "送达(3人)"),
    "flower-records": (CONTACTS + ["tap 三年级二班(6人)", "tap 张小雨妈妈", "wait 1"], ["tap 5朵小红花"], 0x210D,
                       ["back", "tap 5朵小红花"], "小红花"),
    "class-circle-pull": (["tab 精选", "wait 1", "tap 班级圈", "wait 1"], ["pull"], 0x4101, ["pull"], "三年级二班"),
    "forum-feed-pull": (["tab 精选", "wait 1", "tap 班级圈", "wait 1", "tap 三年级二班", "wait 1"], ["pull"], 0x4103,
                        ["pull"], "10条新消息"),
    "new-folder": (FAVOURITES + ["tap NavigationAndTabBar.bundle/NavigationButtonAdd", "wait 1", "type 班务"],
                   ["tap NavigationAndTabBar.bundle/NavigationButtonOK"], 0x1227,
                   ["tap NavigationAndTabBar.bundle/NavigationButtonOK"], "班务"),
    "favourites-sync": (FAVOURITES, ["tap 同步收藏夹"], 0x1227, ["tap 同步收藏夹"], "家长沟通"),
    "contacts-reload": (CONTACTS + ["tap NavigationAndTabBar.bundle/NavigationButtonFuction", "tap 刷新"],
                        ["alert 确认"], 0x1203,
                        # A menu a second ask left open (its row lay under the wait) is closed first.
                        ["?添加好友|tap NavigationAndTabBar.bundle/NavigationButtonFuction",
                         "tap NavigationAndTabBar.bundle/NavigationButtonFuction", "tap 刷新", "alert 确认"],
                        "三年级二班(6人)"),
    "contact-alias": (CONTACTS + ["drag 0 -300", "tap 赵敏", "wait 1", "tap modifyAlias.png", "alert 修改备注名",
                                  "fill 请输入备注名 数学赵老师"],
                      ["tap NavigationAndTabBar.bundle/NavigationButtonOK"], 0x1245,
                      ["tap NavigationAndTabBar.bundle/NavigationButtonOK"], "数学赵老师"),
    "contact-delete": (CONTACTS + ["drag 0 -300", "tap 赵敏", "wait 1", "tap modifyAlias.png"], ["alert 删除联系人"],
                       0x1239, ["tap modifyAlias.png", "alert 删除联系人"], "三年级二班(6人)",
                       # Answered late, the deletion was carried out all the same: asked again,
                       # the server says the contact is gone.
                       {"late": "联系人不存在"}),
    "contact-search-number": (FIND_USER, ["tap 查找"], 0x1207, ["tap 查找"], "添加联系人"),
    "contact-request": (FIND_USER + ["tap 查找", "wait 1", "tap 添加联系人", "type 你好"], ["alert 确定"], 0x1209,
                        ["tap 添加联系人", "type 你好", "alert 确定"], "周红"),
    "contact-accept": (CONTACTS + ["tap 新联系人", "wait 1"], ["tap 通过验证"], 0x1213, ["tap 通过验证"], "孙梅"),
    "public-search": (SEARCH_ACCOUNTS, ["alert 确认"], 0x1277,
                      ["tap NavigationAndTabBar.bundle/NavigationButtonAdd", "type 教育", "alert 确认"], "区教育局"),
    "public-follow": (SEARCH_ACCOUNTS + ["alert 确认", "wait 1", "tap 区教育局", "wait 1"], ["tap 关注"], 0x1279,
                      ["tap 关注"], "区教育局"),
    "public-unfollow": (["tab 校园", "tap Campus.bundle/Public", "wait 1", "tap 阳光校园资讯", "wait 1"],
                        ["tap 取消关注"], 0x121A, ["tap 取消关注"], "关注"),
    # Requests whose page shows no overlay of its own: a parent's profile asks for her
    # flowers as it opens, and 隐私 sends the switches as one is flipped (a lost change
    # puts them back and says so). A conversation of two parents kept as a group of the
    # contacts shows its overlay while the save is out. (The favourites fetch is
    # favourites-sync; the number and account searches and 关注 are above.)
    "flower-count": (CONTACTS + ["tap 三年级二班(6人)"], ["tap 张小雨妈妈"], 0x210B, ["back", "tap 张小雨妈妈"],
                     "5朵小红花"),
    "privacy": (SETTINGS + ["tap 隐私", "wait 1"], ["toggle 可通过手机号搜索到我"], 0x1235,
                ["toggle 可通过手机号搜索到我"], "可通过手机号搜索到我"),
    "quick-group": (TWO_PARENTS + ["tap NavigationAndTabBar.bundle/NavigationButtonDetail", "wait 1"],
                    ["tap 保存到通讯录"], 0x1225, ["?|alert 0", "tap 保存到通讯录"], "alert:对话已保存至通讯录"),
}

# The deadline of an unanswered request, and how late the late answer comes.
DEADLINE = 30
LATE = 40

SIGN_IN = ["patience 20", "swipe left", "swipe left", "swipe left", "tap IntroductionPages.bundle/EnterAppN", "wait 5",
           "fill 手机号 13800000001", "fill 请输入密码 123456", "tap 登录", "wait 3"]


_DISPATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../Classes/Protocol/MISMessageHandlerDispatch.cpp")


def reply_of(command):
    """The reply code of a request, as the app's command table pairs them (most are the
    request's code + 1)."""
    table = open(_DISPATCH, encoding="utf-8").read()
    found = re.search(r"\{\s*0x%04X\s*,\s*(0x[0-9A-Fa-f]{4})\s*," % command, table)
    return int(found.group(1), 16) if found else command + 1


def names_its_request(command):
    """Whether the replies of a request name the request they answer (the app's
    repliesNameTheirRequest): several of such a kind may be out at once, since no reply
    can be taken for another's."""
    table = open(_DISPATCH, encoding="utf-8").read()
    body = table[table.index("MISMessageHandler::repliesNameTheirRequest"):]
    body = body[:body.index("return true;")]
    return ("case 0x%04X:" % command) in body


def ask_again(app, again):
    """The steps of asking again; a first step "?<text>|<step>" only when the screen
    shows the text ("?" alone: an alert or sheet). The errors they printed."""
    failures = []
    if again[0].startswith("?"):
        shown, step = again[0][1:].split("|", 1)
        screen = app.run("show")
        if (shown in screen) if shown else ('alert "' in screen or "\nsheet" in screen):
            failures += errors(app.run(step))
        again = again[1:]
    return failures + errors(app.run(*again))


def see(app, answer, seconds=20):
    """Waits for the screen to show the answer; the errors."""
    if not answer.startswith("alert:"):
        return errors(app.run("see " + answer))
    message = 'message="%s"' % answer[len("alert:"):]
    if wait_until(app, lambda: message in app.run("show"), seconds):
        return []
    return ["error: no alert says %s" % message]


def wait_until(app, pred, seconds):
    """Lets the app run a second at a time until `pred` holds; whether it did."""
    for _ in range(int(seconds)):
        if pred():
            return True
        app.run("wait 1")
    return pred()


def past_the_deadline(app, home, connection, asked):
    """The request asked at `asked` on `connection` stays unanswered: the app may still
    wait well within the deadline; past it, it must have ended that connection (not
    before the deadline) and connected again. What went wrong."""
    failures = []
    proxy = app.proxy
    app.run("wait 10")
    app.busy(os.path.join(home, "waiting.png"))
    app.run("wait %d" % max(0, DEADLINE + 2 - (time.time() - asked)))
    if not wait_until(app, lambda: connection in proxy.ended_by_app, 10):
        failures.append("connection (%d) stayed up %.0f s after a request it never answered" %
                        (connection, time.time() - asked))
        return failures
    ended = proxy.ended_by_app[connection] - asked
    if ended < DEADLINE - 1:
        failures.append("connection (%d) ended %.1f s after the request, before the deadline" % (connection, ended))
    if not wait_until(app, lambda: proxy.accepted > connection and proxy.conns, 15):
        failures.append("no new connection after the app ended connection (%d)" % connection)
    app.run("wait 3")  # the sign-in on the new connection
    return failures


def check(build, name, way, home):
    way_there, ask, command, again, answer = PAGES[name][:5]
    answer = (PAGES[name][5:] or [{}])[0].get(way, answer)
    reply = reply_of(command)
    failures = []
    second_answered = False
    app = App(build, home)
    proxy = app.proxy
    try:
        failures += errors(app.run(*SIGN_IN, *way_there))
        if way == "kill":
            app.control("kill-on %x" % command)
            failures += errors(app.run(*ask, "wait 3"))
            if proxy.kill_on is not None:
                failures.append("the page did not ask (0x%04X)" % command)
        elif way == "mute":
            app.control("mute %x" % command)
            failures += errors(app.run(*ask))
            if not wait_until(app, lambda: proxy.swallowed_at, 3):
                failures.append("the page did not ask (0x%04X)" % command)
            else:
                failures += past_the_deadline(app, home, *proxy.swallowed_at[0])
        elif way == "late":
            app.control("late %x %x %g" % (command, reply, LATE))
            failures += errors(app.run(*ask))
            if not wait_until(app, lambda: proxy.late, 3):
                failures.append("the page did not ask (0x%04X)" % command)
            else:
                late = proxy.late
                failures += past_the_deadline(app, home, late["conn"], late["asked"])
                wait_until(app, lambda: late["sent"] or late["dropped"], late["asked"] + LATE + 5 - time.time())
                if late["held"] is None:
                    failures.append("the server's answer 0x%04X never came to be held" % reply)
                elif late["sent"] is not None:
                    failures.append("the answer 0x%04X reached the app %.0f s late, on the connection it had asked on" %
                                    (reply, late["sent"] - late["asked"]))
        elif way == "two":
            app.control("mute-first %x" % command)
            failures += errors(app.run(*ask))
            if not wait_until(app, lambda: proxy.first_swallowed, 3):
                failures.append("the page did not ask (0x%04X)" % command)
            else:
                # The second ask, while the first is out: a page may refuse it (it shows
                # its wait), and a second of the kind may wait unsent for the first.
                app.run("patience 5")
                before = proxy.passed.get(reply, 0)
                refused = ask_again(app, again)
                if refused:
                    app.transcript.write("the second ask did not go through: %s\n" % refused)
                failures += past_the_deadline(app, home, *proxy.first_swallowed)
                # A kind whose replies name their request: the second went out, and its own
                # answer is the page's.
                second_answered = names_its_request(command) and proxy.passed.get(reply, 0) > before
                if proxy.followers and not names_its_request(command):
                    failures.append("%d more 0x%04X went out on connection (%d) while the first was unanswered" %
                                    (proxy.followers, command, proxy.first_swallowed[0]))
        else:
            app.control("down")
            failures += errors(app.run("wait 2", *ask, "wait 3"))
        failures += ["after the loss: " + b for b in app.busy(os.path.join(home, "lost.png"))]
        app.control("unmute")
        app.control("up")
        app.run("wait 6")
        answered = proxy.passed.get(reply, 0)
        app.run("patience 20")
        if second_answered:
            failures += ["the second ask's answer: " + e for e in see(app, answer)]
        else:
            failures += ["asking again: " + e for e in ask_again(app, again) + see(app, answer)]
            app.run("wait 1")
            if proxy.passed.get(reply, 0) <= answered:
                failures.append("asking again: no answer 0x%04X reached the app" % reply)
        failures += ["after the answer: " + b for b in app.busy(os.path.join(home, "answered.png"))]
    except Exception:
        failures.append(traceback.format_exc())
    finally:
        app.close()
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default=None)
    parser.add_argument("--modes", default="kill,mute,down,late,two")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out = args.out or tempfile.mkdtemp(prefix="wait-check-")
    failed = 0
    for name in args.pages or PAGES:
        for way in args.modes.split(","):
            home = os.path.join(out, "%s-%s" % (name, way))
            os.makedirs(home, exist_ok=True)
            failures = check(build, name, way, home)
            failed += bool(failures)
            print("%-5s %-24s %s%s" % ("ok" if not failures else "FAIL", name, way,
                                       "".join("\n      " + f for f in failures)), flush=True)
    print("%d failed; transcripts in %s" % (failed, out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
