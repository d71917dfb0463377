#!/usr/bin/env python3
"""Every page that waits on the message server, in the built app on the demo school,
against each way of losing its request: the server killed at the request (kill), a
live connection that never answers it (mute), the server down when the page asks
(down), the server answering 40 s late (late), and the server never answering one
request while a second of the same kind is asked (two); and the session against a
server slow to answer one kind every time (slow). After each, no spinner or wait
overlay is left on screen; then the server is back, the page asks again and shows the
answer.

A slow server is not a dead one. A request a live connection leaves unanswered past its
deadline (30 s) is lost to its asker and costs only its own kind: the page's wait ends
as lost, the connection stays, and no further ask of that kind goes out on it until its
late answer came (but for chat texts and topic counts, whose replies name their request
and whose answers any ask of theirs may take); only when the kind must be asked
again does the app end the connection, once the other requests in flight are answered
or reach their own deadlines, and the ask goes out on the next connection once it is
signed in. So under mute, late and two:
- by the deadline the page's wait has ended (no spinner left), and the connection the
  request went on is not ended by the deadline alone;
- no second request of the kind goes out on that connection while the first is
  unanswered (every page's second ask asks for the same thing as its first, so even a
  kind whose replies name their request may not send it beside the first);
- under late, the held answer reaches that same connection and nothing it says shows on
  the page; the kind is then free there: asked again, it goes on the same connection;
- under mute, and under two once the page asks again, the connection ends after the
  ask, with no other request younger than the deadline unanswered, and the ask goes on
  the next connection after its sign-in (under two the second ask may wait unsent for
  that, and its answer is the page's).

The slow mode's checks, each against one kind the proxy has answered late every time:
- smart-silent-late: 0x2122 (asked at every sign-in) answered 35 s late: at most three
  connections in three minutes, and three texts sent meanwhile in a chat (about the
  deadline and the late answer) are shown delivered (no failed mark, no 重新发送);
- text-acks-late: chat texts (0x2101) acknowledged 3 s late, sent one after another
  while 0x2122 (35 s late) passes its deadline: every text the server took is shown
  delivered, once each;
- first-sync-no-sessions: a first sign-in (a fresh data folder) whose session list
  (0x2110) never comes reaches the main page after the step's deadline on the same
  connection, the waiting messages (0x2107) and forum notices (0x412B) are pulled, and
  the waiting messages of 13800000001 (陈一鸣妈妈's and 李明's) are shown and stored; the
  app started again on that folder asks for the session list at its sign-in;
- pulls-late: the message pull (0x2107) and the forum-notice pull (0x412B) answered 35 s
  late every time: a lost page is asked again (the connection ends for it once what else
  is owed has landed), so the waiting messages of 13800000001 and a waiting comment
  notice are stored within 150 s of the sign-in's pull;
- auto-login-late: an auto sign-in (a used data folder) whose login (0x1101) is answered
  35 s late signs in within two minutes (a login answer reaches the app, and the
  loading chain goes on to the pull on that connection).

The late way's checks of a request no page waits for, whose server acts on it and holds
its answer past the deadline (a fresh data folder each):
- launch-notice-fetch: the launch's fetch of the received notices (0x6105) is asked again,
  and the notice waiting on the server (教务处's) is stored within 150 s of the first ask;
- sent-notice-deletion: a notice of 通知记录 deleted (0x6113): before the deadline the
  page still lists it; past it, the list is read again on the same connection, and
  通知记录 lists it no more before the held answer comes, nor does the store keep it;
- group-deletion: 家委会 of 群通知 deleted (0x1241), the same way (the contact list read
  again);
- sent-notice-deletion-killed, group-deletion-killed: the same deletions, the server gone
  before the deadline (the held answer lost with the connection) and the app killed
  while it is gone, then started again on its data once it is back: after its sign-in
  the page lists the row no more, and the store keeps neither the row nor anything owed;
- second-name: a name change of 我的信息 the server took, its answer held past the
  deadline; with the network off a second name saved (the page says it is saved once the
  network is back); the network back, the device shows the name the server holds, the
  second.

usage: check.py [--build DIR] [--out DIR] [--modes kill,mute,down,late,two,slow] [name ...]
The names are pages, lost-answer checks and slow checks (all of them when none is
named); a page runs in each of the modes but slow, a lost-answer check when late is
among the modes, a slow check when slow is. Prints one line
per page and way (and per slow check), and ends with status 1 when one failed; what the
app printed, the proxy's log, the demo school's log and the screens are kept in the out
folder.
"""
import argparse, os, sqlite3, sys, tempfile, time, traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands
from commands import reply_of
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
# is back, and a text the answer shows ("alert:<text>": the message of an alert; a list:
# the steps to where it shows, then the text). A first
# step of asking again "?<text>|<step>" is taken only when the screen shows the text ("?"
# alone: an alert or sheet). A sixth item, where there is one, gives a way of losing its
# own answer text, or its own asking again: {"answer": …, "again": […], "asks": whether
# asking again goes to the server, "stored": the late answer is the store's, and the page
# lists what the store holds}.
PAGES = {
    "notice-publish": (NOTICES + ["toggle 三年级二班", "tap 确认(3)", "wait 1", "tap 还可以输入200字",
                                  "type 周五春游，请准备午餐。"],
                       ["tap 发布"], 0x6103, ["?|alert 0", "tap 发布"], "互动"),
    "notice-records": ([], NOTICES + ["tap 通知记录"], 0x6109, ["back", "wait 1"] + NOTICES + ["tap 通知记录"], RECORD),
    # A detail the server could not be asked stays empty; it is asked again on its next opening.
    "notice-detail": (NOTICES + ["tap 通知记录", "wait 1"], ["tap " + RECORD], 0x6111,
                      ["?通知详情|back", "tap " + RECORD], "发送给:三年级二班"),
    "received-notice-detail": (["drag 0 -200", "tap " + RECEIVED, "wait 1"], ["tap " + RECEIVED], 0x6111,
                               ["?通知详情|back", "tap " + RECEIVED], "来自:教务处"),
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
                   ["tap NavigationAndTabBar.bundle/NavigationButtonOK"], "班务",
                   # Answered late, the folder was made all the same, and the late answer (which
                   # names its request) gave it its id in the store: asked again, the page says
                   # the folder exists without asking, and the folders show it.
                   {"late": {"again": ["back", "wait 1"], "answer": "班务", "asks": False}}),
    "favourites-sync": (FAVOURITES, ["tap 同步收藏夹"], 0x1227, ["tap 同步收藏夹"], "家长沟通(3)",
                        # Answered late, the fetch names its request: the favourites take the
                        # folders it brings, and the list, which shows what they hold, shows
                        # them; the page says nothing of a sync.
                        {"late": {"stored": True}}),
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
                        ["tap 添加联系人", "type 你好", "alert 确定"], "查找号码"),  # sent: back to the search
    # Accepted, the request leaves the list, and the contacts (asked again) show her.
    "contact-accept": (CONTACTS + ["tap 新联系人", "wait 1"], ["tap 通过验证"], 0x1213, ["tap 通过验证"],
                       ["wait 2", "back", "wait 1", "孙梅"],
                       # Answered late, she was accepted all the same, and the late answer (which
                       # names nothing) was dropped: asked again, the server refuses (no such
                       # request), and the row gives its button back.
                       {"late": "通过验证"}),
    "public-search": (SEARCH_ACCOUNTS, ["alert 确认"], 0x1277,
                      ["tap NavigationAndTabBar.bundle/NavigationButtonAdd", "type 教育", "alert 确认"], "区教育局"),
    "public-follow": (SEARCH_ACCOUNTS + ["alert 确认", "wait 1", "tap 区教育局", "wait 1"], ["tap 关注"], 0x1279,
                      ["tap 关注"], "区教育局"),
    "public-unfollow": (["tab 校园", "tap Campus.bundle/Public", "wait 1", "tap 阳光校园资讯", "wait 1"],
                        ["tap 取消关注"], 0x121A, ["tap 取消关注"], "订阅号"),  # unfollowed: back to the list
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
# The teacher signed in, her user id, and the sign-in's replies.
TEACHER = 10001
LOGIN, LOGIN_REPLY = 0x1101, 0x1102
# The chat the slow checks send their texts in, from the message tab.
CHAT = ["patience 20", "see 张小雨妈妈", "tap 张小雨妈妈", "wait 1", "see 输入上限190字"]


def send_text(app, text):
    """Sends a text in the chat on screen; the errors."""
    return errors(app.run("fill 输入上限190字 " + text, "return"))


# ---- What went over the proxy's connections -------------------------------------------------

def asked_on(proxy, conn, code, after=0.0, before=float("inf")):
    """The times the app sent the request on that connection, between the two."""
    return [t for t, way, c in list(proxy.events[conn]) if way == "up" and c == code and after < t < before]


def answered_on(proxy, conn, code, after=0.0):
    """The times a reply or push of that code reached the app on that connection."""
    return [t for t, way, c in list(proxy.events[conn]) if way == "down" and c == code and t > after]


def signed_in_on(proxy, conn):
    """When the login's answer reached the app on that connection, or None."""
    times = answered_on(proxy, conn, LOGIN_REPLY)
    return times[0] if times else None


def unanswered_when_ended(proxy, conn):
    """The awaited requests the app had sent on the connection and not had answered when
    it ended it, younger than the deadline: (code, seconds before the end)."""
    end = proxy.ended_by_app.get(conn)
    if end is None:
        return []
    owed = {}  # reply code -> times of its requests still unanswered, oldest first
    for t, way, code in list(proxy.events[conn]):
        if t > end:
            break
        if way == "up" and commands.is_awaited(code):
            owed.setdefault(reply_of(code), []).append((t, code))
        elif way == "down" and owed.get(code):
            owed[code].pop(0)
    return [(code, end - t) for waiting in owed.values() for t, code in waiting if end - t < DEADLINE - 1]


def went_on_next(proxy, conn, command, since):
    """The ask of the kind made again went on a connection after `conn`, once that one
    was signed in. What went wrong."""
    later = [c for c in sorted(proxy.events) if c > conn and asked_on(proxy, c, command, since)]
    if not later:
        return ["asking again: 0x%04X never went out on a connection after (%d)" % (command, conn)]
    signed = signed_in_on(proxy, later[0])
    if signed is None or asked_on(proxy, later[0], command, since)[0] < signed:
        return ["asking again: 0x%04X went out on connection (%d) before its sign-in was answered" %
                (command, later[0])]
    return []


def connection_checks(proxy, conn, asked, command, again_at, way, carried):
    """What the app did with the connection after the request asked at `asked` on it was
    lost: no other ask of the kind on it while the first was unanswered. Then, asked
    again at `again_at` (or the second ask held unsent under two: `carried`), the
    connection ended (after the ask, with nothing younger than the deadline unanswered)
    and the ask went on the next connection once signed in; or, under late (its late
    answer came), the ask went on the same connection; or, asking again needing no
    server (`again_at` None), the connection stayed. What went wrong."""
    failures = []
    late = proxy.late if way == "late" else None
    free_from = late["sent"] if late and late["sent"] else float("inf")
    more = asked_on(proxy, conn, command, asked, free_from)
    if more and not commands.late_answers_harmless(command):
        failures.append("%d more 0x%04X went out on connection (%d) while the first was unanswered, %.0f s after it" %
                        (len(more), command, conn, more[0] - asked))
    if carried:
        return failures + went_on_next(proxy, conn, command, proxy.ended_by_app[conn])
    if again_at is None:  # asking again needs no server
        if conn in proxy.ended_by_app:
            failures.append("the app ended connection (%d), though nothing was asked again" % conn)
        return failures
    if late and late["sent"]:
        if conn in proxy.ended_by_app:
            failures.append("asking again: the app ended connection (%d) though the late answer had come" % conn)
        elif not asked_on(proxy, conn, command, again_at - 1):
            failures.append("asking again: no 0x%04X went out on connection (%d), whose late answer had come" %
                            (command, conn))
        return failures
    ended = proxy.ended_by_app.get(conn)
    if ended is None:
        return failures + ["asking again: connection (%d) never ended, though the lost kind was asked again" % conn]
    if ended < again_at - 1:
        failures.append("connection (%d) ended %.0f s after the request, before the kind was asked again" %
                        (conn, ended - asked))
    for code, age in unanswered_when_ended(proxy, conn):
        failures.append("connection (%d) ended with 0x%04X unanswered, asked %.1f s before" % (conn, code, age))
    return failures + went_on_next(proxy, conn, command, ended)


# ---- Pages --------------------------------------------------------------------------------------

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


def shows(screen, answer):
    """Whether the screen shows the answer ("alert:<text>": an alert saying it)."""
    if answer.startswith("alert:"):
        return 'message="%s"' % answer[len("alert:"):] in screen
    return answer in screen


def see(app, answer, seconds=20):
    """Waits for the screen to show the answer (a list: the steps to where it shows, and
    the text); the errors."""
    if isinstance(answer, list):
        steps = errors(app.run(*answer[:-1]))
        return steps + see(app, answer[-1], seconds)
    if not answer.startswith("alert:"):
        return errors(app.run("see " + answer))
    if wait_until(app, lambda: shows(app.run("show"), answer), seconds):
        return []
    return ["error: no alert says %s" % answer[len("alert:"):]]


def wait_until(app, pred, seconds):
    """Lets the app run a second at a time until `pred` holds; whether it did."""
    for _ in range(max(0, int(seconds))):
        if pred():
            return True
        app.run("wait 1")
    return pred()


def wait_till(app, when):
    """Lets the app run until the time `when`."""
    app.run("wait %d" % max(0, round(when - time.time())))


def server_back(app, since):
    """After the server came back at `since`, waits for a connection accepted after it to
    be signed in (reconnects back off after failed attempts); whether one was."""
    proxy = app.proxy
    return wait_until(app, lambda: any(proxy.opened[c] >= since and signed_in_on(proxy, c)
                                       for c in list(proxy.opened)), 150)


def past_the_deadline(app, home, conn, asked, way):
    """The request asked at `asked` on `conn` stays unanswered (or answered late): past
    its deadline the page's wait has ended, and the connection stays. Under two, the
    second ask may have been held unsent: the app then ends the connection (not before
    the deadline) and sends it on the next; returns whether it did. What went wrong."""
    failures = []
    proxy = app.proxy
    wait_till(app, asked + 10)
    app.busy(os.path.join(home, "waiting.png"))
    wait_till(app, asked + DEADLINE + 2)
    if way == "two":
        # A second ask held unsent for the lost first ends the connection once the rest
        # in flight has landed.
        wait_until(app, lambda: conn in proxy.ended_by_app, 6)
        if conn in proxy.ended_by_app:
            ended = proxy.ended_by_app[conn] - asked
            if ended < DEADLINE - 1:
                failures.append("connection (%d) ended %.1f s after the request, before the deadline" % (conn, ended))
            for code, age in unanswered_when_ended(proxy, conn):
                failures.append("connection (%d) ended with 0x%04X unanswered, asked %.1f s before" %
                                (conn, code, age))
            return failures, True
    if conn in proxy.ended_by_app:
        failures.append("connection (%d) ended %.0f s after a request it left unanswered: by the deadline alone" %
                        (conn, proxy.ended_by_app[conn] - asked))
    elif conn not in proxy.conns:
        failures.append("connection (%d) is gone" % conn)
    failures += ["after the loss: " + b for b in app.busy(os.path.join(home, "lost.png"))]
    return failures, False


def check(build, name, way, home):
    way_there, ask, command, again, answer = PAGES[name][:5]
    own = (PAGES[name][5:] or [{}])[0].get(way, {})
    own = {"answer": own} if isinstance(own, str) else own
    answer, again, asks = own.get("answer", answer), own.get("again", again), own.get("asks", True)
    # The late answer names its request and the store takes it: a list of the store shows it.
    stored = own.get("stored", False)
    reply = reply_of(command)
    failures = []
    carried = False
    app = App(build, home)
    proxy = app.proxy
    lost = None  # (connection, time) of the lost request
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
                lost = proxy.swallowed_at[0]
        elif way == "late":
            app.control("late %x %x %g" % (command, reply, LATE))
            failures += errors(app.run(*ask))
            if not wait_until(app, lambda: proxy.late, 3):
                failures.append("the page did not ask (0x%04X)" % command)
            else:
                lost = (proxy.late["conn"], proxy.late["asked"])
        elif way == "two":
            app.control("mute-first %x" % command)
            failures += errors(app.run(*ask))
            if not wait_until(app, lambda: proxy.first_swallowed, 3):
                failures.append("the page did not ask (0x%04X)" % command)
            else:
                lost = proxy.first_swallowed
                # The second ask, while the first is out: a page may refuse it (it shows
                # its wait), and a second of the kind may wait unsent for the first.
                app.run("patience 5")
                refused = ask_again(app, again)
                if refused:
                    app.transcript.write("the second ask did not go through: %s\n" % refused)
        else:
            app.control("down")
            failures += errors(app.run("wait 2", *ask, "wait 3"))
        if lost:
            found, carried = past_the_deadline(app, home, *lost, way)
            failures += found
            if way == "late":
                late = proxy.late
                before = app.run("show")
                wait_until(app, lambda: late["sent"] or late["dropped"], late["asked"] + LATE + 5 - time.time())
                late = proxy.late
                if late["held"] is None:
                    failures.append("the server's answer 0x%04X never came to be held" % reply)
                elif late["sent"] is None:
                    failures.append("the late answer 0x%04X never reached connection (%d)%s" %
                                    (reply, lost[0], ": it had ended" if late["dropped"] else ""))
                else:
                    app.run("wait 2")
                    if (not stored and not isinstance(answer, list) and shows(app.run("show"), answer)
                            and not shows(before, answer)):
                        failures.append("the late answer 0x%04X shows on the page: %s" % (reply, answer))
                failures += ["after the late answer: " + b for b in app.busy(os.path.join(home, "late.png"))]
        elif way in ("kill", "down"):
            failures += ["after the loss: " + b for b in app.busy(os.path.join(home, "lost.png"))]
        app.control("unmute")
        back = time.time()
        app.control("up")
        if way in ("kill", "down") and not server_back(app, back):
            failures.append("no sign-in on a new connection within 150 s of the server coming back")
        app.run("wait 6")
        answered = proxy.passed.get(reply, 0)
        app.run("patience 40")
        again_at = None
        if carried:
            # Its answer comes on the connection after the one that ended.
            if not wait_until(app, lambda: any(answered_on(proxy, c, reply) for c in list(proxy.events)
                                               if c > lost[0]), 20):
                failures.append("the second ask: no answer 0x%04X reached the app" % reply)
            failures += ["the second ask's answer: " + e for e in see(app, answer)]
        else:
            again_at = time.time()
            failures += ["asking again: " + e for e in ask_again(app, again)]
            # Asked again, a lost kind may first end its connection and sign in anew; what
            # the answer shows may pass (a message over the page), so it is watched for first.
            failures += ["asking again: " + e for e in see(app, answer, 40)]
            if asks and not wait_until(app, lambda: proxy.passed.get(reply, 0) > answered, 40):
                failures.append("asking again: no answer 0x%04X reached the app" % reply)
        app.run("wait 1")
        if lost:
            failures += connection_checks(proxy, lost[0], lost[1], command, again_at if asks else None, way, carried)
        failures += ["after the answer: " + b for b in app.busy(os.path.join(home, "answered.png"))]
    except Exception:
        failures.append(traceback.format_exc())
    finally:
        app.close()
    return failures


# ---- A server slow to answer one kind every time --------------------------------------------

# The states of a text the server took: accepted, sent to the receiver, received.
DELIVERED = {1: "accepted", 3: "sent", 4: "received"}
STATES = {0: "sending", 2: "failed", 6: "unacknowledged", None: "no state"}


def stored(home, query, *values):
    """The rows of a query of the teacher's store (the app is closed)."""
    path = os.path.join(home, "Documents", "Users", "%d.sqlite" % TEACHER)
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return db.execute(query, values).fetchall()
    finally:
        db.close()


def stored_texts(home):
    """The teacher's texts as her store keeps them: text -> [(message id, state)]."""
    kept = {}
    for message, content, state in stored(home, "select m.message_id, m.message_content, s.message_state "
                                                "from message_table m left join message_state_table s "
                                                "on s.message_id = m.message_id where m.message_sender_id = ?",
                                          TEACHER):
        kept.setdefault(content, []).append((message, state))
    return kept


def stored_messages(home):
    """Every message text the teacher's store keeps."""
    return {content for (content,) in stored(home, "select message_content from message_table")}


def chat_shows_no_failure(app, home, picture):
    """The chat on screen shows no text as failed: no failed mark, no 重新发送. What went
    wrong."""
    screen = app.run("show", "picture " + os.path.join(home, picture))
    failures = []
    if "Msg_send_status_failed" in screen:
        failures.append("the chat shows %d text(s) as failed" % screen.count("Msg_send_status_failed"))
    if "重新发送" in screen:
        failures.append("the chat offers 重新发送")
    return failures


def texts_delivered(proxy, home, sent):
    """Each text sent went to the server once, and the store keeps it once, delivered.
    What went wrong, and how many were delivered."""
    failures = []
    took = [t["text"] for t in proxy.texts]
    kept = stored_texts(home)
    delivered = 0
    for text in sent:
        if text not in took:
            failures.append("%s: never went to the server" % text)
            continue
        if took.count(text) > 1:
            failures.append("%s: went to the server %d times" % (text, took.count(text)))
        copies = kept.get(text, [])
        states = [DELIVERED.get(state, STATES.get(state, str(state))) for _, state in copies]
        if len(copies) != 1:
            failures.append("%s: stored %d times (%s)" % (text, len(copies), ", ".join(states)))
        elif copies[0][1] not in DELIVERED:
            failures.append("%s: the server took it, and it is stored as %s" % (text, states[0]))
        else:
            delivered += 1
    return failures, delivered


def demo_took(home):
    """How many texts of the teacher the demo school took."""
    with open(os.path.join(home, "demo.log"), encoding="utf-8", errors="replace") as log:
        return sum(1 for line in log if line.startswith("demo: 0x2101 from %d to" % TEACHER))


def first_asked(app, code, seconds, conn=1):
    """Waits for the request on the connection; when it went, or None."""
    proxy = app.proxy
    wait_until(app, lambda: asked_on(proxy, conn, code), seconds)
    times = asked_on(proxy, conn, code)
    return times[0] if times else None


def held_answers(proxy, code):
    """What became of the held answers of a kind: "sent 35.0 s late on (1)", …"""
    return ["%s on (%d)" % ("sent %.1f s late" % (h["sent"] - h["asked"]) if h["sent"] else "dropped", h["conn"])
            for h in proxy.held if h["request"] == code]


def sign_in_until_asked(app, code, seconds):
    """Signs in on a fresh data folder and waits for the request on the first connection:
    what went wrong, and when it went (None: never)."""
    failures = errors(app.run(*SIGN_IN))
    asked = first_asked(app, code, seconds)
    if asked is None:
        failures.append("the sign-in did not ask 0x%04X" % code)
    return failures, asked


def smart_silent_late(build, home):
    """0x2122 answered 35 s late at every sign-in: at most three connections in three
    minutes, and three texts sent meanwhile shown delivered."""
    failures, notes, sent = [], [], []
    app = App(build, home, ["slow 2122 2122 35"])
    proxy = app.proxy
    try:
        failures, asked = sign_in_until_asked(app, 0x2122, 10)
        if asked is None:
            return failures, notes
        failures += errors(app.run(*CHAT))
        # Before its deadline, just after it, and just before its late answer.
        for i, at in enumerate((DEADLINE - 3, DEADLINE + 1, 34)):
            wait_till(app, asked + at)
            text = "第%d条：明天带好雨具。" % (i + 1)
            failures += send_text(app, text)
            sent.append(text)
        wait_till(app, app.started + 180)
        opened = sorted(c for c, t in proxy.opened.items() if t - app.started <= 180)
        notes.append("%d connection(s) in 180 s" % len(opened))
        if len(opened) > 3:
            failures.append("%d connections in three minutes, opened at %s s" % (
                len(opened), ", ".join("%.0f" % (proxy.opened[c] - app.started) for c in opened)))
        notes.append("0x2122: " + "; ".join(held_answers(proxy, 0x2122)))
        failures += chat_shows_no_failure(app, home, "texts.png")
        failures += ["after the texts: " + b for b in app.busy(os.path.join(home, "texts-busy.png"))]
    finally:
        app.close()
    found, delivered = texts_delivered(proxy, home, sent)
    notes.append("%d of %d texts delivered" % (delivered, len(sent)))
    return failures + found, notes


def text_acks_late(build, home):
    """Texts acknowledged 3 s late, sent while 0x2122 (35 s late) passes its deadline:
    every text the server took shown delivered, once."""
    failures, notes, sent = [], [], []
    app = App(build, home, ["slow 2101 2102 3", "slow 2122 2122 35"])
    proxy = app.proxy
    try:
        failures, asked = sign_in_until_asked(app, 0x2122, 10)
        if asked is None:
            return failures, notes
        failures += errors(app.run(*CHAT))
        wait_till(app, asked + DEADLINE - 10)
        for i in range(10):
            text = "第%d条：本周作业请家长签字。" % (i + 1)
            failures += send_text(app, text)
            sent.append(text)
            app.run("wait 2")
        # Past the minute a text waits for its acknowledgement.
        wait_till(app, proxy.texts[-1]["time"] + 65 if proxy.texts else time.time())
        failures += chat_shows_no_failure(app, home, "texts.png")
        dropped = [h for h in proxy.held if h["request"] == 0x2101 and not h["sent"]]
        if dropped:
            notes.append("%d acknowledgement(s) found their connection ended" % len(dropped))
        notes.append("%d connection(s)" % proxy.accepted)
    finally:
        app.close()
    took = demo_took(home)
    if took != len(proxy.texts):
        failures.append("the demo school took %d texts, the app sent %d" % (took, len(proxy.texts)))
    found, delivered = texts_delivered(proxy, home, sent)
    notes.append("%d of %d texts the server took delivered" % (delivered, len(proxy.texts)))
    return failures + found, notes


# The waiting messages of 13800000001, by their senders.
WAITING = {"陈一鸣妈妈": "王老师，一鸣今天有点发烧，想请假一天。", "李明": "王老师，下午三点教研组开会，别忘了。"}


def first_sync_no_sessions(build, home):
    """A first sign-in whose session list never comes reaches the main page at the
    step's deadline and pulls the waiting messages and notices; the app started again
    asks for the session list at its sign-in."""
    failures, notes = [], []
    app = App(build, home, ["slow 2110 2111 never"])
    proxy = app.proxy
    try:
        failures, asked = sign_in_until_asked(app, 0x2110, 20)
        if asked is None:
            return failures, notes

        def main_page():
            screen = app.run("show")
            return "(MISMessageViewController)" in screen and all(
                who in screen and text in screen for who, text in WAITING.items())
        if not wait_until(app, main_page, asked + DEADLINE + 20 - time.time()):
            app.run("picture " + os.path.join(home, "stuck.png"))
            failures.append("no main page with the waiting messages %.0f s after the session list was asked" %
                            (time.time() - asked))
        else:
            notes.append("main page %.0f s after the session list was asked" % (time.time() - asked))
        for code in (0x2107, 0x412B):
            if not wait_until(app, lambda: asked_on(proxy, 1, code, asked), 5):
                failures.append("0x%04X was not pulled on connection (1)" % code)
        if proxy.accepted != 1 or proxy.ended_by_app:
            failures.append("connections: %d, ended by the app: %s" % (proxy.accepted, sorted(proxy.ended_by_app)))
        failures += ["on the main page: " + b for b in app.busy(os.path.join(home, "main.png"))]
    finally:
        app.close()
    stored = stored_messages(home)
    for who, text in WAITING.items():
        if text not in stored:
            failures.append("%s's waiting message is not stored" % who)
    # The skipped step is asked again at the next sign-in.
    app = App(build, home)
    proxy = app.proxy
    try:
        if not wait_until(app, lambda: any(signed_in_on(proxy, c) for c in list(proxy.opened)), 30):
            failures.append("started again: no sign-in")
        else:
            conn = next(c for c in sorted(proxy.opened) if signed_in_on(proxy, c))
            if not wait_until(app, lambda: asked_on(proxy, conn, 0x2110, signed_in_on(proxy, conn)), 20):
                failures.append("started again: the session list (0x2110) was not asked at the sign-in")
    finally:
        app.close()
    return failures, notes


def auto_login_late(build, home):
    """An auto sign-in whose login is answered 35 s late signs in within two minutes."""
    failures, notes = [], []
    app = App(build, home)
    try:
        failures += errors(app.run(*SIGN_IN))
        if not first_asked(app, 0x2107, 60):
            failures.append("the first sign-in (all answered in time) did not reach the pull (0x2107)")
        app.run("wait 3")
    finally:
        app.close()
    if failures:
        return failures, notes
    app = App(build, home, ["slow 1101 1102 35"])
    proxy = app.proxy

    def signed_in():
        for c in sorted(proxy.opened):
            signed = signed_in_on(proxy, c)
            if signed and asked_on(proxy, c, 0x2107, signed):
                return c
        return None
    try:
        if not wait_until(app, signed_in, app.started + 120 - time.time()):
            failures.append("no sign-in within two minutes: logins %s; connections %s, ended by the app at %s s" % (
                "; ".join(held_answers(proxy, LOGIN)), proxy.accepted,
                ", ".join("%.0f" % (t - app.started) for t in sorted(proxy.ended_by_app.values()))))
        else:
            conn = signed_in()
            notes.append("signed in %.0f s after the start, on connection (%d)" %
                         (signed_in_on(proxy, conn) - app.started, conn))
            failures += ["signed in: " + b for b in app.busy(os.path.join(home, "signed-in.png"))]
    finally:
        app.close()
    return failures, notes


def stored_now(home, query):
    """The rows of a query of the teacher's store while the app runs (none while the store
    is busy or not made yet)."""
    try:
        return stored(home, query)
    except sqlite3.Error:
        return []


def pulls_late(build, home):
    """The message pull (0x2107) and the forum-notice pull (0x412B) answered 35 s late every
    time: the lost page is asked again, so the waiting messages and the waiting comment
    notices are stored within 150 s of the sign-in's pull."""
    failures, notes = [], []
    app = App(build, home, ["slow 2107 2108 35", "slow 412B 412C 35"])
    proxy = app.proxy
    try:
        failures, asked = sign_in_until_asked(app, 0x2107, 60)
        if asked is None:
            return failures, notes

        def messages():
            texts = {content for (content,) in stored_now(home, "select message_content from message_table")}
            return all(text in texts for text in WAITING.values())

        def comment_notices():
            return bool(stored_now(home, "select replyId from commentNotice"))
        for what, pred in (("the waiting messages", messages), ("a waiting comment notice", comment_notices)):
            if wait_until(app, pred, asked + 150 - time.time()):
                notes.append("%s stored %.0f s after the pull" % (what, time.time() - asked))
            else:
                failures.append("%s not stored 150 s after the pull was asked" % what)
        notes.append("0x2107: " + "; ".join(held_answers(proxy, 0x2107)))
        notes.append("0x412B: " + "; ".join(held_answers(proxy, 0x412B)))
        notes.append("%d connection(s)" % proxy.accepted)
        failures += ["after the pulls: " + b for b in app.busy(os.path.join(home, "pulled.png"))]
    finally:
        app.close()
    stored_texts = stored_messages(home)
    for who, text in WAITING.items():
        if text not in stored_texts:
            failures.append("%s's waiting message is not stored" % who)
    return failures, notes


# ---- A background change or fetch whose answer the server holds back ---------------------------

# The group of 群通知 that a check deletes.
GROUP = "家委会(3人)"


def lose_answer(app, request, reply):
    """The next request of that kind goes to the server, which acts on it; its answer is
    held past the deadline (the late way)."""
    app.control("late %x %x %g" % (request, reply, LATE))


def next_connection(app):
    """The server closes the connection (the held answer with it) and comes back: waits
    for a sign-in on a new connection; what went wrong."""
    app.control("down")
    app.run("wait 2")
    back = time.time()
    app.control("up")
    if not server_back(app, back):
        return ["no sign-in on a new connection within 150 s of the server coming back"]
    return []


def gone_from_the_page(app, text, seconds):
    """Waits for the page on screen to list the text no more; whether it did."""
    return wait_until(app, lambda: text not in app.run("show"), seconds)


def launch_notice_fetch(build, home):
    """The launch's fetch of the received notices answered too late (the server held its
    answer past the deadline): the fetch is asked again, and the notice waiting on the
    server is stored within 150 s of the first ask."""
    failures, notes = [], []
    app = App(build, home, ["late 6105 6106 %g" % LATE])
    proxy = app.proxy
    try:
        failures, asked = sign_in_until_asked(app, 0x6105, 60)
        if asked is None:
            return failures, notes

        def stored_notice():
            return bool(stored_now(home, "select receiveMessageID from master_received_message_table "
                                         "where content = '%s'" % RECEIVED))
        wait_till(app, asked + DEADLINE - 5)
        if stored_notice():
            failures.append("the notice was stored before the lost fetch's deadline: the check asks nothing")
        if wait_until(app, stored_notice, asked + 150 - time.time()):
            notes.append("the notice stored %.0f s after the fetch" % (time.time() - asked))
        else:
            failures.append("the notice waiting on the server is not stored 150 s after the fetch")
        # The launch's fetches of the other two kinds follow the first on its connection.
        again = [(c, t) for c in sorted(proxy.events) for t in asked_on(proxy, c, 0x6105, asked + 1)]
        notes.append("0x6105 asked again on %s" % (", ".join("(%d) %.0f s after" % (c, t - asked) for c, t in again)
                                                    or "no connection"))
        notes.append("the held answer " + ("sent" if proxy.late and proxy.late["sent"] else "dropped"))
        failures += ["after the fetch: " + b for b in app.busy(os.path.join(home, "fetched.png"))]
    finally:
        app.close()
    return failures, notes


def deletion_settled(build, home, way_there, row, confirm, request, reply, table, column, killed=False):
    """A deletion (swiped on the page `way_there` leads to, its 删除 tapped and confirmed
    with `confirm`) the server made but whose answer it holds back. A lost deletion is not
    a refused one, and it is settled as soon as the app can ask: past the deadline, on the
    same connection, the list is read again (the notices' page, or the contact list), and
    the page lists the row no more before the held answer comes. `killed`: before the
    deadline the server goes down (the held answer lost with the connection), the app is
    killed while it is down, and started again on its data once the server is back: what
    was owed was kept, and after the sign-in of the app started again the page lists the
    row no more. Either way the store keeps no live row of it, nor anything owed."""
    failures, notes = [], []
    app = App(build, home)
    proxy = app.proxy
    try:
        failures += errors(app.run(*SIGN_IN, *way_there, "see " + row))
        if failures:
            return failures, notes
        lose_answer(app, request, reply)
        failures += errors(app.run("swipe row " + row, "tap 删除", confirm))
        if not wait_until(app, lambda: proxy.late, 5):
            return failures + ["the page did not ask (0x%04X)" % request], notes
        late = proxy.late
        if killed:
            app.run("wait 3")
            app.control("down")
            app.run("wait 2")
            if row not in app.run("show"):
                failures.append("the connection lost, the page lists %s no more, though no answer came" % row)
            app.kill_and_start_again()
            app.run("wait 2")
            back = time.time()
            app.control("up")
            if not server_back(app, back):
                return failures + ["the app started again signed in on no connection within 150 s"], notes
            if proxy.late["sent"]:
                failures.append("the held answer reached the app: the check lost nothing")
            failures += errors(app.run("patience 20", *way_there))
            if gone_from_the_page(app, row, 60):
                notes.append("gone from the page %.0f s after the sign-in of the app started again"
                             % (time.time() - back))
            else:
                app.run("picture " + os.path.join(home, "still-listed.png"))
                failures.append("after the sign-in of the app started again the page still lists %s" % row)
        else:
            connections = proxy.accepted
            wait_till(app, late["asked"] + DEADLINE - 3)
            if row not in app.run("show"):
                failures.append("before the deadline the page lists %s no more, though no answer came" % row)
            if gone_from_the_page(app, row, LATE - DEADLINE):
                notes.append("gone from the page %.0f s after the deletion" % (time.time() - late["asked"]))
                if proxy.late["sent"]:
                    failures.append("gone only once the held answer came: nothing was read again")
            else:
                app.run("picture " + os.path.join(home, "still-listed.png"))
                failures.append("past the deadline the page still lists %s" % row)
            if proxy.accepted != connections:
                failures.append("the app made a new connection to settle the deletion")
            failures += ["past the deadline: " + b for b in app.busy(os.path.join(home, "settled-live.png"))]
        name = row.split("(")[0]
        live = stored_now(home, "select count(*) from %s where %s = '%s'" % (table, column, name)
                          + (" and logic_delete = 0" if table == "group_table" else ""))
        if live and live[0][0]:
            failures.append("the store still keeps %s" % name)
        owed = stored_now(home, "select owed_key from owed_change_table")
        if owed:
            failures.append("the store still keeps as owed: %s" % ", ".join(r[0] for r in owed))
        failures += ["settled: " + b for b in app.busy(os.path.join(home, "settled.png"))]
    finally:
        app.close()
    return failures, notes


def sent_notice_deletion(build, home, killed=False):
    return deletion_settled(build, home, NOTICES + ["tap 通知记录", "wait 2"], RECORD, "alert 确认", 0x6113, 0x6114,
                            "master_sended_message_table", "content", killed)


def group_deletion(build, home, killed=False):
    return deletion_settled(build, home, CONTACTS + ["tap 群通知", "wait 1"], GROUP, "alert 确定", 0x1241, 0x1242,
                            "group_table", "group_name", killed)


# The teacher's name on the demo school, as its log says it took it last.
def name_on_the_server(home):
    names = [line.split(": name ", 1)[1].strip() for line in open(os.path.join(home, "demo.log"), encoding="utf-8")
             if line.startswith("demo: 0x1261 %d: name " % TEACHER)]
    return names[-1] if names else None


def second_name(build, home):
    """A name change (我的信息's 名字) the server took but whose answer it holds past the
    deadline; then, with the network off, a second name saved: the page says it is saved
    once the network is back; once the network is back and the app signed in again, the
    name on the device is the one the server holds (the second), and nothing is owed."""
    failures, notes = [], []
    app = App(build, home)
    proxy = app.proxy
    try:
        profile = ["tap 设置", "wait 1", "tap 我的信息", "wait 1"]
        failures += errors(app.run(*SIGN_IN, *profile))
        if failures:
            return failures, notes
        lose_answer(app, 0x1261, 0x1262)
        failures += errors(app.run("tap 名字", "fill 请输入您的名字 王芳甲", "tap 保存"))
        if not wait_until(app, lambda: proxy.late, 5):
            return failures + ["the name page did not ask (0x1261)"], notes
        wait_till(app, proxy.late["asked"] + DEADLINE + 2)
        if name_on_the_server(home) != "王芳甲":
            failures.append("the server did not take the first name")
        failures += errors(app.run("network off", "wait 1", "fill 请输入您的名字 王芳乙", "tap 保存"))
        said = app.run("show")
        if "没有连接网络，联网后将自动保存" not in said:
            failures.append("the page does not say the second name is saved once the network is back")
        app.run("wait 2", "network on")
        back = time.time()
        if not server_back(app, back):
            return failures + ["no sign-in within 150 s of the network coming back"], notes
        app.run("wait 3")
        failures += errors(app.run("patience 20", "back", "wait 1"))
        if not wait_until(app, lambda: name_on_the_server(home) == "王芳乙", 30):
            failures.append("the server holds %s, not the second name" % name_on_the_server(home))
        failures += errors(app.run("see 我的信息", "see " + (name_on_the_server(home) or "?")))
        notes.append("the server holds %s" % name_on_the_server(home))
        stored_name = stored_now(home, "select userName from user")
        notes.append("the store holds %s" % (stored_name[0][0] if stored_name else "nothing"))
        owed = stored_now(home, "select owed_key from owed_change_table")
        if owed:
            failures.append("the store still keeps as owed: %s" % ", ".join(r[0] for r in owed))
        app.run("picture " + os.path.join(home, "profile.png"))
    finally:
        app.close()
    return failures, notes


# Checks of the late way alone: the server acts on the request, its answer is lost.
LOST_ANSWERS = {
    "launch-notice-fetch": launch_notice_fetch,
    "sent-notice-deletion": sent_notice_deletion,
    "group-deletion": group_deletion,
    "sent-notice-deletion-killed": lambda build, home: sent_notice_deletion(build, home, killed=True),
    "group-deletion-killed": lambda build, home: group_deletion(build, home, killed=True),
    "second-name": second_name,
}


SLOW_CHECKS = {
    "pulls-late": pulls_late,
    "smart-silent-late": smart_silent_late,
    "text-acks-late": text_acks_late,
    "first-sync-no-sessions": first_sync_no_sessions,
    "auto-login-late": auto_login_late,
}


def run_slow(build, name, home):
    try:
        return (SLOW_CHECKS.get(name) or LOST_ANSWERS[name])(build, home)
    except Exception:
        return [traceback.format_exc()], []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default=None)
    parser.add_argument("--modes", default="kill,mute,down,late,two,slow")
    parser.add_argument("names", nargs="*", metavar="name")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in PAGES and n not in SLOW_CHECKS and n not in LOST_ANSWERS]
    if unknown:
        parser.error("no page or slow check named %s" % ", ".join(unknown))
    modes = args.modes.split(",")
    build = os.path.abspath(args.build)
    out = args.out or tempfile.mkdtemp(prefix="wait-check-")
    failed = 0
    for name in args.names or list(PAGES) + list(LOST_ANSWERS) + list(SLOW_CHECKS):
        if name in PAGES:
            ways = [way for way in modes if way != "slow"]
        elif name in LOST_ANSWERS:
            ways = ["late"] if "late" in modes else []
        else:
            ways = ["slow"] if "slow" in modes else []
        for way in ways:
            home = os.path.join(out, "%s-%s" % (name, way))
            os.makedirs(home, exist_ok=True)
            if name in PAGES:
                failures, notes = check(build, name, way, home), []
            else:
                failures, notes = run_slow(build, name, home)
            failed += bool(failures)
            print("%-5s %-24s %s%s%s" % ("ok" if not failures else "FAIL", name, way,
                                         " (%s)" % "; ".join(notes) if notes else "",
                                         "".join("\n      " + f for f in failures)), flush=True)
    print("%d failed; transcripts in %s" % (failed, out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
