#!/usr/bin/env python3
"""Stands between the app and the demo school's message server, and loses the
app's requests on command: it kills the server at a request, keeps a request from
it on a live connection, or takes the server down.

Frames are cut and decrypted only to read the command code (the first two bytes
of the plain packet); the bytes forwarded are the original ones. The heartbeat
(0x0105 and its answer 0x0106) always passes.

Control (one line each, on the control port; each is answered "ok"):
  kill-on <hex>    the next request of that command closes every connection before
                   it reaches the server, and new connections are refused until `up`
  mute <hex>       requests of that command are swallowed on the connection of the
                   first one swallowed: the server never hears them there, the
                   connection (heartbeats) stays up; on a later connection (once the app
                   gave that one up) they pass. `unmute` ends it
  mute-first <hex> the next request of that command alone is swallowed; later ones
                   pass (those that follow it on its connection are counted)
  late <hex> <reply-hex> <seconds>
                   the next request of that command reaches the server, but the
                   server's next reply of the reply command on that connection is held
                   and sent that many seconds after the request, on the same
                   connection if it is still open (else it is dropped: a server's reply
                   never goes to another connection)
  down / up        close every connection and refuse new ones / accept again
  status           answers with the state

Connections are numbered from 1 in the order accepted; the proxy notes when the app
ends one (its end of the socket closes), so a checker can tell that the app gave up
on a connection whose replies it no longer trusts.
"""
import os, re, socket, struct, sys, threading, time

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


class Proxy:
    def __init__(self, upstream_port, log=sys.stderr):
        self.upstream_port = upstream_port
        self.log_file = log
        self.lock = threading.Lock()
        self.conns = []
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
        self.late = None  # dict: conn, request, reply, asked, held, sent, dropped
        self.accepted = 0
        self.passed = {}  # command -> how many packets of it reached the app
        self.swallowed_at = []  # (connection, time) of every swallowed request
        self.ended_by_app = {}  # connection -> time the app closed it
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

    def close_all(self):
        with self.lock:
            conns, self.conns = self.conns, []
        for a, b in conns:
            for s in (a, b):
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
                self.conns.append((client, server))
                self.accepted += 1
                number = self.accepted
            self.log("connected (%d)" % number)
            threading.Thread(target=self.pump, args=(client, server, True, number), daemon=True).start()
            threading.Thread(target=self.pump, args=(server, client, False, number), daemon=True).start()

    def is_open(self, sock):
        with self.lock:
            return any(sock in pair for pair in self.conns)

    def send_late(self, client, frame, at):
        time.sleep(max(0.0, at - time.time()))
        late = self.late
        if self.is_open(client):
            try:
                client.sendall(frame)
                late["sent"] = time.time()
                self.log("late answer 0x%04X sent on (%d)" % (late["reply"], late["conn"]))
                return
            except OSError:
                pass
        late["dropped"] = time.time()
        self.log("late answer 0x%04X dropped: connection (%d) had ended" % (late["reply"], late["conn"]))

    def pump(self, src, dst, upward, number=0):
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
                    if upward and code != 0x0105:
                        self.log("app asks 0x%04X" % code)
                    if not upward and code != 0x0106:
                        self.log("server answers 0x%04X" % code)
                    if upward and self.kill_on == code:
                        self.kill_on = None
                        self.refusing = True
                        self.log("killed at 0x%04X" % code)
                        self.close_all()
                        return
                    if upward and code in self.muted and self.muted_on in (None, number):
                        self.muted_on = number
                        self.swallowed += 1
                        self.swallowed_at.append((number, time.time()))
                        self.log("swallowed 0x%04X" % code)
                        continue
                    if upward and self.mute_first == code:
                        self.mute_first = None
                        self.swallowed += 1
                        self.first_swallowed = (number, time.time())
                        self.swallowed_at.append(self.first_swallowed)
                        self.log("swallowed the first 0x%04X on (%d)" % (code, number))
                        continue
                    if upward and self.first_swallowed and self.first_swallowed[0] == number and \
                            code == self.first_code:
                        self.followers += 1
                        self.log("0x%04X asked again on (%d) while the first is unanswered" % (code, number))
                    if upward and self.late_armed and self.late_armed[0] == code:
                        request, reply, seconds = self.late_armed
                        self.late_armed = None
                        self.late = {"conn": number, "request": request, "reply": reply, "seconds": seconds,
                                     "asked": time.time(), "held": None, "sent": None, "dropped": None}
                        self.log("0x%04X on (%d): its answer will be %gs late" % (code, number, seconds))
                    late = self.late
                    if not upward and late and late["conn"] == number and late["held"] is None and \
                            code == late["reply"]:
                        late["held"] = time.time()
                        self.log("held the answer 0x%04X on (%d)" % (code, number))
                        threading.Thread(target=self.send_late,
                                         args=(dst, frame, late["asked"] + late["seconds"]), daemon=True).start()
                        continue
                    dst.sendall(frame)
                    if not upward:
                        self.passed[code] = self.passed.get(code, 0) + 1
        except OSError:
            pass
        # The app's end closed (or reset): unless the proxy or the server closed the
        # connection first (each takes it off the list before closing), the app gave it up.
        if upward and self.is_open(src):
            self.ended_by_app[number] = time.time()
            self.log("the app ended connection (%d)" % number)
        with self.lock:
            self.conns = [pair for pair in self.conns if src not in pair and dst not in pair]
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
                    elif words[0] == "down":
                        self.refusing = True
                        self.close_all()
                    elif words[0] == "up":
                        self.refusing = False
                        self.kill_on = None
                    elif words[0] == "status":
                        reply = "refusing=%s kill_on=%s muted=%s conns=%d accepted=%d" % (
                            self.refusing, self.kill_on, sorted(self.muted), len(self.conns), self.accepted)
                    else:
                        reply = "unknown"
                    self.log("control: %s -> %s" % (line.strip(), reply))
                    f.write(reply + "\n")
                    f.flush()
