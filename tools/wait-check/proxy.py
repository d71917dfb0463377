#!/usr/bin/env python3
"""Stands between the app and the demo school's message server, and loses or delays
the app's requests on command: it kills the server at a request, keeps a request from
it on a live connection, has its answer come late or never, or takes the server down.

Frames are cut and decrypted only to read the command code (the first two bytes
of the plain packet) and, of a chat text (0x2101), its client id and text; the bytes
forwarded are the original ones. The heartbeat (0x0105 and its answer 0x0106) always
passes.

Control (one line each, on the control port; each is answered "ok"):
  kill-on <hex>    the next request of that command closes every connection before
                   it reaches the server, and new connections are refused until `up`
  mute <hex>       requests of that command are swallowed on the connection of the
                   first one swallowed: the server never hears them there, the
                   connection (heartbeats) stays up; on a later connection they pass.
                   `unmute` ends it
  mute-first <hex> the next request of that command alone is swallowed; later ones
                   pass (those that follow it on its connection are counted)
  late <hex> <reply-hex> <seconds>
                   the next request of that command reaches the server, but the
                   server's next reply of the reply command on that connection is held
                   and sent that many seconds after the request, on the same
                   connection if it is still open (else it is dropped: a server's reply
                   never goes to another connection)
  slow <hex> <reply-hex> <seconds>|never
                   every request of that command, on every connection, reaches the
                   server, and each reply of the reply command is held and sent that
                   many seconds after its request (the replies of a connection answer
                   its requests in turn), on that connection if it is still open, else
                   dropped; `never`: every such reply is dropped. The pushes the server
                   sends with a held reply (within 50 ms of it: a text's delivery
                   reports 0x2105) are held with it and follow it. `unslow` ends it
  down / up        close every connection and refuse new ones / accept again
  status           answers with the state

Connections are numbered from 1 in the order accepted. For each the proxy notes what
the app sent and what reached it, when (`events`), and whether the app ended it (its
end of the socket closed: `ended_by_app`), so a checker can tell what the app asked on
which connection, what was still unanswered when the app ended one, and that the app
gave up on a connection.
"""
import collections, heapq, os, re, socket, struct, sys, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import commands

# The app's frame key, read where the app keeps it.
_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../Classes/Core/MISConfig.h")
KEY = re.search(r'kXXTEAKey\[\] = "([^"]*)"', open(_CONFIG, encoding="utf-8").read()).group(1).encode()
K = [int.from_bytes(KEY[4 * i:4 * i + 4], "little") for i in range(4)]
DELTA = 0x9E3779B9
M32 = 0xFFFFFFFF


def _mx(s, y, z, p, e):
    return ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((s ^ y) + (K[(p & 3) ^ e] ^ z))) & M32


def xxtea_decrypt(data):
    """XXTEA over little-endian words, as Classes/Protocol/xxtea.cpp."""
    n = len(data) // 4
    v = [int.from_bytes(data[4 * i:4 * i + 4], "little") for i in range(n)]
    rounds = 6 + 52 // n
    s = (rounds * DELTA) & M32
    y = v[0]
    while rounds:
        e = (s >> 2) & 3
        for p in range(n - 1, 0, -1):
            z = v[p - 1]
            v[p] = y = (v[p] - _mx(s, y, z, p, e)) & M32
        z = v[n - 1]
        v[0] = y = (v[0] - _mx(s, y, z, 0, e)) & M32
        s = (s - DELTA) & M32
        rounds -= 1
    return b"".join(x.to_bytes(4, "little") for x in v)


def command_of(frame):
    plain = xxtea_decrypt(frame[5:])
    return struct.unpack(">H", plain[:2])[0]


def chat_text_of(frame):
    """The client id and text of a chat text request 0x2101 (None for another content):
    the command, the packet version (a double), then the client id, the receivers, the
    content type and the content."""
    plain = xxtea_decrypt(frame[5:])
    plain = plain[:len(plain) - frame[4]] if frame[4] <= len(plain) else plain
    try:
        at = 10
        client_id = struct.unpack(">q", plain[at:at + 8])[0]
        at += 9
        count = struct.unpack(">h", plain[at:at + 2])[0]
        at += 2 + 8 * max(0, count)
        content_type = struct.unpack(">i", plain[at:at + 4])[0]
        at += 4
        if content_type != 1:
            return None
        length = struct.unpack(">i", plain[at:at + 4])[0]
        return client_id, plain[at + 4:at + 4 + length].decode("utf-8", errors="replace")
    except struct.error:
        return None


# How soon after a held reply the pushes the server wrote with it come.
WITH_THE_REPLY = 0.05


class _Later:
    """The replies held back on one connection, each sent at its time, in that order."""

    def __init__(self, proxy, number):
        self.proxy, self.number = proxy, number
        self.cv = threading.Condition()
        self.heap = []
        self.serial = 0
        self.done = False
        threading.Thread(target=self.run, daemon=True).start()

    def add(self, held):
        """Whether it was taken (not once the connection ended and nothing was left)."""
        with self.cv:
            if self.done:
                return False
            self.serial += 1
            heapq.heappush(self.heap, (held["due"], self.serial, held))
            self.cv.notify()
            return True

    def run(self):
        while True:
            with self.cv:
                while not self.heap or self.heap[0][0] > time.time():
                    if not self.heap and not self.proxy.is_open(self.number):
                        self.done = True
                        return
                    self.cv.wait(timeout=0.5 if not self.heap else max(0.0, self.heap[0][0] - time.time()))
                _, _, held = heapq.heappop(self.heap)
            self.proxy.send_held(held)


class Proxy:
    def __init__(self, upstream_port, log=sys.stderr):
        self.upstream_port = upstream_port
        self.log_file = log
        self.lock = threading.Lock()
        self.open = {}  # connection -> (app's socket, server's socket)
        self.write_locks = {}  # connection -> lock of writes to the app
        self.later = {}  # connection -> _Later
        self.refusing = False
        self.kill_on = None
        self.muted = set()
        # The connection a mute holds on: that of its first swallowed request.
        self.muted_on = None
        self.swallowed = 0
        self.mute_first = None
        self.first_code = None
        # (connection, time) of the request swallowed by mute-first, and how many of its
        # command followed it on that connection.
        self.first_swallowed = None
        self.followers = 0
        # late: the armed (request, reply, seconds), then what happened to it.
        self.late_armed = None
        self.late = None  # dict: conn, request, reply, seconds, asked, held, due, sent, dropped
        # slow: request -> (reply, seconds or None for never); the times its requests were
        # asked, per connection, in turn; every reply held (late's and slow's dicts).
        self.slow = {}
        self.slow_asked = collections.defaultdict(collections.deque)
        self.held = []
        self.last_held = {}  # connection -> the reply held last on it
        self.accepted = 0
        self.passed = {}  # command -> how many packets of it reached the app
        self.swallowed_at = []  # (connection, time) of every swallowed request
        self.opened = {}  # connection -> time accepted
        self.ended_by_app = {}  # connection -> time the app closed it
        self.closed = {}  # connection -> time it closed, whoever closed it
        # connection -> [(time, "up" the app sent it | "down" it reached the app, code)],
        # heartbeats left out.
        self.events = collections.defaultdict(list)
        self.texts = []  # every chat text the app sent: dict conn, time, id, text
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.control = socket.socket()
        self.control.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.control.bind(("127.0.0.1", 0))
        self.control.listen(4)
        self.control_port = self.control.getsockname()[1]

    def log(self, text):
        self.log_file.write("%.3f %s\n" % (time.time(), text))
        self.log_file.flush()

    def start(self):
        threading.Thread(target=self.accept_loop, daemon=True).start()
        threading.Thread(target=self.control_loop, daemon=True).start()

    @property
    def conns(self):
        """The connections open now."""
        with self.lock:
            return sorted(self.open)

    def close_all(self):
        with self.lock:
            pairs, self.open = list(self.open.items()), {}
            for number, _ in pairs:
                self.closed.setdefault(number, time.time())
        for _, pair in pairs:
            for s in pair:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()

    def accept_loop(self):
        while True:
            client, _ = self.listener.accept()
            if self.refusing:
                self.log("refused a connection")
                client.close()
                continue
            server = socket.create_connection(("127.0.0.1", self.upstream_port))
            with self.lock:
                self.accepted += 1
                number = self.accepted
                self.open[number] = (client, server)
                self.write_locks[number] = threading.Lock()
                self.opened[number] = time.time()
            self.log("connected (%d)" % number)
            threading.Thread(target=self.pump, args=(client, server, True, number), daemon=True).start()
            threading.Thread(target=self.pump, args=(server, client, False, number), daemon=True).start()

    def is_open(self, number):
        with self.lock:
            return number in self.open

    def to_app(self, number, frames):
        """Writes frames to the app on that connection, if it is still open; whether they
        went."""
        with self.write_locks[number]:
            with self.lock:
                pair = self.open.get(number)
            if not pair:
                return False
            # Noted before it goes: the app may act on it before the write returns.
            now = time.time()
            try:
                for frame in frames:
                    pair[0].sendall(frame)
            except OSError:
                return False
            for frame in frames:
                code = command_of(frame)
                self.passed[code] = self.passed.get(code, 0) + 1
                if code != 0x0106:
                    self.events[number].append((now, "down", code))
            return True

    def hold(self, number, frame, reply, request, asked, seconds, kind):
        """Holds a reply to send it `seconds` after its request was asked (never: None)."""
        held = {"kind": kind, "conn": number, "request": request, "reply": reply, "seconds": seconds,
                "asked": asked, "held": time.time(), "due": None if seconds is None else asked + seconds,
                "frames": [frame], "sent": None, "dropped": None}
        self.held.append(held)
        self.last_held[number] = held
        if seconds is None:
            held["dropped"] = time.time()
            self.log("dropped the answer 0x%04X on (%d): never answered" % (reply, number))
            return held
        self.log("held the answer 0x%04X on (%d) until %.0f s after its request" % (reply, number, seconds))
        while True:
            with self.lock:
                later = self.later.get(number)
                if later is None or later.done:
                    later = self.later[number] = _Later(self, number)
            if later.add(held):
                return held

    def send_held(self, held):
        with self.lock:
            frames = list(held["frames"])
            held["frames"] = None  # sent or dropped: no more pushes join it
        if self.to_app(held["conn"], frames):
            held["sent"] = time.time()
            self.log("late answer 0x%04X sent on (%d), %.1f s after its request" %
                     (held["reply"], held["conn"], held["sent"] - held["asked"]))
        else:
            held["dropped"] = time.time()
            self.log("late answer 0x%04X dropped: connection (%d) had ended" % (held["reply"], held["conn"]))

    def joins_held(self, number, code, frame):
        """A push the server wrote with the reply held last on the connection goes with it."""
        if code not in commands.PUSHES:
            return False
        held = self.last_held.get(number)
        with self.lock:
            if not held or held["frames"] is None or time.time() - held["held"] > WITH_THE_REPLY:
                return False
            held["frames"].append(frame)
        self.log("0x%04X held with the answer 0x%04X on (%d)" % (code, held["reply"], number))
        return True

    def upward(self, number, code, frame):
        """A request of the app; whether it goes on to the server."""
        now = time.time()
        self.events[number].append((now, "up", code))
        self.log("app asks 0x%04X on (%d)" % (code, number))
        if code == 0x2101:
            text = chat_text_of(frame)
            if text:
                self.texts.append({"conn": number, "time": now, "id": text[0], "text": text[1]})
        if self.kill_on == code:
            self.kill_on = None
            self.refusing = True
            self.log("killed at 0x%04X" % code)
            self.close_all()
            return None
        if code in self.muted and self.muted_on in (None, number):
            self.muted_on = number
            self.swallowed += 1
            self.swallowed_at.append((number, now))
            self.log("swallowed 0x%04X" % code)
            return False
        if self.mute_first == code:
            self.mute_first = None
            self.swallowed += 1
            self.first_swallowed = (number, now)
            self.swallowed_at.append(self.first_swallowed)
            self.log("swallowed the first 0x%04X on (%d)" % (code, number))
            return False
        if self.first_swallowed and self.first_swallowed[0] == number and code == self.first_code:
            self.followers += 1
            self.log("0x%04X asked again on (%d) while the first is unanswered" % (code, number))
        if self.late_armed and self.late_armed[0] == code:
            request, reply, seconds = self.late_armed
            self.late_armed = None
            self.late = {"kind": "late", "conn": number, "request": request, "reply": reply, "seconds": seconds,
                         "asked": now, "held": None, "sent": None, "dropped": None}
            self.log("0x%04X on (%d): its answer will be %gs late" % (code, number, seconds))
        if code in self.slow:
            self.slow_asked[(number, code)].append(now)
        return True

    def downward(self, number, code, frame):
        """A reply or push of the server; whether it goes on to the app now."""
        if code != 0x0106:
            self.log("server answers 0x%04X on (%d)" % (code, number))
        late = self.late
        if late and late["conn"] == number and late["held"] is None and code == late["reply"]:
            # The late dict becomes the one held: what happens to it shows there.
            self.late = self.hold(number, frame, code, late["request"], late["asked"], late["seconds"], "late")
            return False
        for request, (reply, seconds) in list(self.slow.items()):
            asked = self.slow_asked.get((number, request))
            if reply == code and asked:
                self.hold(number, frame, reply, request, asked.popleft(), seconds, "slow")
                return False
        if self.joins_held(number, code, frame):
            return False
        return True

    def pump(self, src, dst, upward, number):
        buf = b""
        try:
            while True:
                chunk = src.recv(65536)
                if not chunk:
                    break
                buf += chunk
                while len(buf) >= 4:
                    length = struct.unpack(">I", buf[:4])[0]
                    if len(buf) < 4 + length:
                        break
                    frame, buf = buf[:4 + length], buf[4 + length:]
                    code = command_of(frame)
                    if upward:
                        if code == 0x0105:
                            dst.sendall(frame)
                            continue
                        go = self.upward(number, code, frame)
                        if go is None:
                            return
                        if go:
                            dst.sendall(frame)
                    elif self.downward(number, code, frame):
                        self.to_app(number, [frame])
        except OSError:
            pass
        # The app's end closed (or reset): unless the proxy or the server closed the
        # connection first (each takes it off the list before closing), the app gave it up.
        if upward and self.is_open(number):
            self.ended_by_app[number] = time.time()
            self.log("the app ended connection (%d)" % number)
        with self.lock:
            if self.open.pop(number, None) is not None:
                self.closed[number] = time.time()
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def control_loop(self):
        while True:
            conn, _ = self.control.accept()
            with conn, conn.makefile("rw") as f:
                for line in f:
                    words = line.split()
                    if not words:
                        continue
                    reply = "ok"
                    try:
                        reply = self.command(words)
                    except (IndexError, ValueError):
                        reply = "bad: " + line.strip()
                    self.log("control: %s -> %s" % (line.strip(), reply))
                    f.write(reply + "\n")
                    f.flush()

    def command(self, words):
        if words[0] == "kill-on":
            self.kill_on = int(words[1], 16)
        elif words[0] == "mute":
            self.muted.add(int(words[1], 16))
            self.muted_on = None
        elif words[0] == "unmute":
            self.muted.clear()
            self.muted_on = None
            self.mute_first = None
        elif words[0] == "mute-first":
            self.mute_first = self.first_code = int(words[1], 16)
            self.first_swallowed = None
            self.followers = 0
        elif words[0] == "late":
            self.late_armed = (int(words[1], 16), int(words[2], 16), float(words[3]))
            self.late = None
        elif words[0] == "slow":
            seconds = None if words[3] == "never" else float(words[3])
            if seconds is not None and seconds < 0:
                raise ValueError(words[3])
            self.slow[int(words[1], 16)] = (int(words[2], 16), seconds)
        elif words[0] == "unslow":
            self.slow.clear()
        elif words[0] == "down":
            self.refusing = True
            self.close_all()
        elif words[0] == "up":
            self.refusing = False
            self.kill_on = None
        elif words[0] == "status":
            return "refusing=%s kill_on=%s muted=%s slow=%s conns=%d accepted=%d held=%d" % (
                self.refusing, self.kill_on, sorted(self.muted),
                {"%04X" % k: v for k, v in self.slow.items()}, len(self.conns), self.accepted, len(self.held))
        else:
            return "unknown"
        return "ok"
