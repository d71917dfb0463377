#!/usr/bin/env python3
"""The proxy of check.py on its own, against a stand-in server that answers every
request c with c + 1 and a stand-in app: the late answer held and sent on its
connection, or dropped once the app has ended that connection; mute-first swallowing
the first request and counting the one asked after it; connections the proxy closes
not taken for connections the app ended. Runs in a few seconds; no build needed.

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
                    c.sendall(frame(P.command_of(f) + 1))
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
# down closes by the proxy: not counted as the app's
n = px.accepted
ctl("down"); time.sleep(0.3)
assert n not in px.ended_by_app
print("proxy self-test ok")
