#!/usr/bin/env python3
"""The proxy of check.py on its own, against a stand-in server that answers every
request c with c + 1 (and a chat text 0x2101 also with a delivery report 0x2105, as
the demo school does) and a stand-in app: the late answer held and sent on its
connection, or dropped once the app has ended that connection; mute-first swallowing
the first request and counting the one asked after it; slow holding every answer of a
kind, each its seconds after its own request, in turn, with the pushes written with it,
dropping those of a connection the app ended, and never answering with `never`; what
each connection carried, and the chat texts the app sent; connections the proxy closes
not taken for connections the app ended. Runs in about fifteen seconds; no build needed.

usage: selftest.py
"""
import io, os, socket, struct, sys, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import proxy as P

def xxtea_encrypt(data):
    """XXTEA over little-endian words: the inverse of the proxy's xxtea_decrypt."""
    n = len(data) // 4
    v = [int.from_bytes(data[4*i:4*i+4], "little") for i in range(n)]
    rounds = 6 + 52 // n
    s = 0
    z = v[n-1]
    while rounds:
        s = (s + P.DELTA) & P.M32
        e = (s >> 2) & 3
        for p in range(n - 1):
            y = v[p+1]
            v[p] = z = (v[p] + P._mx(s, y, z, p, e)) & P.M32
        y = v[0]
        v[n-1] = z = (v[n-1] + P._mx(s, y, z, n-1, e)) & P.M32
        rounds -= 1
    return b"".join(x.to_bytes(4, "little") for x in v)



def frame(code, extra=b""):
    """A frame as the app and the server write it: length, pad count, encrypted packet."""
    plain = struct.pack(">H", code) + extra
    pad = (-len(plain)) % 4
    plain += b"\0" * pad
    if len(plain) < 8: plain += b"\0" * 4
    enc = xxtea_encrypt(plain)
    body = bytes([pad]) + enc
    return struct.pack(">I", len(body)) + body

assert P.command_of(frame(0x1227)) == 0x1227
# upstream: answers each request code c with c+1
up = socket.socket(); up.bind(("127.0.0.1", 0)); up.listen(4)
def serve():
    while True:
        c, _ = up.accept()
        def one(c=c):
            buf = b""
            while True:
                d = c.recv(65536)
                if not d: break
                buf += d
                while len(buf) >= 4:
                    l = struct.unpack(">I", buf[:4])[0]
                    if len(buf) < 4 + l: break
                    f, buf = buf[:4+l], buf[4+l:]
                    code = P.command_of(f)
                    c.sendall(frame(code + 1))
                    if code == 0x2101:
                        c.sendall(frame(0x2105))
        threading.Thread(target=one, daemon=True).start()
threading.Thread(target=serve, daemon=True).start()
log = io.StringIO()
px = P.Proxy(up.getsockname()[1], log); px.start()
def ctl(line):
    with socket.create_connection(("127.0.0.1", px.control_port)) as c:
        c.sendall((line + "\n").encode()); return c.makefile().readline().strip()
def recv_codes(c, t=0.5):
    c.settimeout(t); out = []; buf = b""
    try:
        while True:
            d = c.recv(65536)
            if not d: break
            buf += d
    except socket.timeout: pass
    while len(buf) >= 4:
        l = struct.unpack(">I", buf[:4])[0]; out.append(P.command_of(buf[:4+l])); buf = buf[4+l:]
    return out

# late: answer held, sent after 2 s on the same connection
ctl("late 1227 1228 2")
a = socket.create_connection(("127.0.0.1", px.port))
a.sendall(frame(0x1227))
assert recv_codes(a, 0.5) == [], "held"
time.sleep(0.5)
a.sendall(frame(0x2119))
assert recv_codes(a, 0.5) == [0x211A]
assert recv_codes(a, 1.5) == [0x1228], "sent late"
assert px.late["sent"] and px.late["held"]
# late with the app ending the connection before: dropped
ctl("late 1227 1228 1.5")
b = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
bn = px.accepted
b.sendall(frame(0x1227)); time.sleep(0.3); b.close(); time.sleep(1.6)
assert px.late["dropped"] and not px.late["sent"], px.late
assert bn in px.ended_by_app, px.ended_by_app
# mute: swallowed on the connection of the first, passed on a later one
ctl("mute 2119")
d = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
d.sendall(frame(0x2119)); time.sleep(0.2); d.sendall(frame(0x2119)); time.sleep(0.3)
assert len(px.swallowed_at) >= 2 and px.swallowed_at[-1][0] == px.accepted, px.swallowed_at
d.close(); time.sleep(0.2)
e = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
e.sendall(frame(0x2119))
assert recv_codes(e) == [0x211A]
e.close()
ctl("unmute")
# mute-first: first swallowed, second counted, passes
ctl("mute-first 210b")
c = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
c.sendall(frame(0x210B)); time.sleep(0.2); c.sendall(frame(0x210B))
assert recv_codes(c) == [0x210C]
assert px.first_swallowed and px.followers == 1
c.close()
time.sleep(0.2)

def text_frame(client_id, text):
    """A chat text 0x2101 as the app writes it: version, client id, receivers, type, content."""
    data = text.encode()
    return frame(0x2101, struct.pack(">dqbhqii", 3.0, client_id, 1, 1, 20001, 1, len(data)) + data +
                 struct.pack(">i", 0))

def until(pred, seconds=3):
    end = time.time() + seconds
    while time.time() < end and not pred():
        time.sleep(0.05)
    return pred()

# slow: every answer of the kind comes its seconds after its own request, in turn, with
# the pushes written with it; other kinds pass at once
ctl("slow 2101 2102 1")
f = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
fn = px.accepted
t0 = time.time()
f.sendall(text_frame(41, "第一条"))
time.sleep(0.3)
f.sendall(text_frame(42, "第二条"))
f.sendall(frame(0x2119))
assert recv_codes(f, 0.4) == [0x211A], "another kind passes at once"
got = recv_codes(f, 1.2)
assert got == [0x2102, 0x2105, 0x2102, 0x2105], got
held = [h for h in px.held if h["kind"] == "slow" and h["conn"] == fn]
assert len(held) == 2 and all(h["sent"] for h in held), held
assert all(0.9 <= h["sent"] - h["asked"] < 1.5 for h in held), [h["sent"] - h["asked"] for h in held]
assert held[0]["sent"] - t0 < held[1]["sent"] - t0, "in turn"
assert [(t["conn"], t["id"], t["text"]) for t in px.texts] == [(fn, 41, "第一条"), (fn, 42, "第二条")], px.texts
codes = [(d, c) for _, d, c in px.events[fn]]
assert codes[:3] == [("up", 0x2101), ("up", 0x2101), ("up", 0x2119)], codes
assert codes.count(("down", 0x2105)) == 2 and codes.index(("down", 0x211A)) < codes.index(("down", 0x2102)), codes
# slow, the app ending the connection before the answer: dropped, not sent elsewhere
f.sendall(text_frame(43, "第三条")); time.sleep(0.2); f.close()
g = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
assert until(lambda: px.held[-1]["dropped"]), px.held[-1]
assert not px.held[-1]["sent"] and fn in px.ended_by_app
assert recv_codes(g, 0.3) == []
# slow never: the answer never comes; unslow: at once again
ctl("slow 2110 2111 never")
g.sendall(frame(0x2110))
assert recv_codes(g, 0.5) == [] and px.held[-1]["dropped"] and px.held[-1]["due"] is None
ctl("unslow")
g.sendall(frame(0x2110)); g.sendall(frame(0x2101))
assert recv_codes(g, 0.5) == [0x2111, 0x2102, 0x2105]
assert ctl("slow 2110 2111 soon").startswith("bad")
g.close()
time.sleep(0.2)

# down closes by the proxy: not counted as the app's
h = socket.create_connection(("127.0.0.1", px.port)); time.sleep(0.2)
n = px.accepted
ctl("down"); time.sleep(0.3)
assert n not in px.ended_by_app and n in px.closed and not px.conns
print("proxy self-test ok")
