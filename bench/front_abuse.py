#!/usr/bin/env python3
# What one abusive peer does to zelvo-service, all over loopback, each run bounded to 5 s:
#  - a /push client flooding register frames (or unknown frames), reading its replies or not,
#    reconnecting whenever the service closes it; meanwhile an ordinary request every 0.25 s
#    from another address: the service's peak resident memory and those requests' latency;
#  - 1,000 idle connections from 127.0.0.1, then requests from 127.0.0.2.
#   python3 bench/front_abuse.py build/Service/zelvo-service     (raise `ulimit -n` first)
import os, sys, socket, subprocess, time, tempfile, re, select, statistics
binary = sys.argv[1]
def start(extra=[]):
    d = tempfile.mkdtemp()
    env = dict(os.environ, ZELVO_SERVICE_PBKDF2_ITERATIONS="1000")
    p = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data-dir", d, "--dev"] + extra, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    line = p.stdout.readline().decode()
    port = int(re.search(r":(\d+)/", line).group(1))
    return p, port
def rss(pid):
    with open(f"/proc/{pid}/statm") as f: return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20
def cheap(port, src="127.0.0.3", timeout=60):
    t = time.monotonic()
    s = socket.socket(); s.settimeout(timeout); s.bind((src, 0))
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /Api/user_check?username=13800000001 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        got = s.recv(64)
    except Exception as e:
        return None, str(e)
    finally:
        s.close()
    return (time.monotonic() - t) * 1000, got.split(b"\r\n")[0].decode()
def frame(payload):
    n = len(payload); assert n < 126
    return bytes([0x81, 0x80 | n]) + b"\0\0\0\0" + payload
def channel(port):
    s = socket.socket(); s.connect(("127.0.0.1", port))
    s.sendall(b"GET /push HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
    head = b""
    while b"\r\n\r\n" not in head: head += s.recv(4096)
    s.setblocking(False)
    return s
def flood(port, pid, seconds, reads, payload=b''):
    r, w = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(r)
        n = flooder(port, seconds, reads, payload)
        os.write(w, str(n).encode()); os._exit(0)
    os.close(w)
    start = time.monotonic(); peak = rss(pid); lat = []
    while time.monotonic() - start < seconds:
        time.sleep(0.25)
        peak = max(peak, rss(pid))
        ms, st = cheap(port, timeout=10)
        lat.append(ms if ms is not None else 10000)
    os.waitpid(child, 0)
    sent, reconnects = map(int, os.read(r, 100).decode().split())
    peak = max(peak, rss(pid))
    after, st = cheap(port)
    return peak, lat, sent, reconnects, after
def flooder(port, seconds, reads, payload):
    s = channel(port); reconnects = 0
    burst = frame(payload) * 8000
    start = time.monotonic(); sent = 0
    while time.monotonic() - start < seconds:
        try:
            sent += s.send(burst)
        except BlockingIOError:
            pass
        except OSError:
            s.close(); s = channel(port); reconnects += 1
        if reads:
            try:
                while s.recv(1 << 20): pass
            except (BlockingIOError, OSError): pass
        else:
            try:
                if s.recv(1, socket.MSG_PEEK) == b"": raise OSError
            except BlockingIOError: pass
            except OSError:
                s.close(); s = channel(port); reconnects += 1
    s.close()
    return f"{sent} {reconnects}"

uptime = open("/proc/loadavg").read().split()[:3]
print("load", uptime)
for kind, payload, reads in (("register", b'{"type":"register","device":"FLOOD-0000-4000-8000-000000000001"}', False), ("register", b'{"type":"register","device":"FLOOD-0000-4000-8000-000000000001"}', True), ("unknown", b'{"type":"hello"}', False), ("unknown", b'{"type":"hello"}', True)):
    p, port = start()
    time.sleep(0.3); cheap(port)
    before = rss(p.pid)
    peak, lat, sent, closed, after = flood(port, p.pid, 5, reads, payload)
    print(f"{kind} flood 5 s, {'reading' if reads else 'not reading'} replies: RSS {before:.0f} -> peak {peak:.0f} MiB; sent {sent/2**20:.0f} MiB{f' (closed by the service {closed} times, reconnected)' if closed else ''}; cheap request during flood: median {statistics.median(lat):.1f} ms, max {max(lat):.1f} ms; right after: {after:.1f} ms")
    p.terminate(); p.wait()
# 1000 idle connections from one address
p, port = start()
held = []
codes = {}
for i in range(1000):
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port)); held.append(s)
time.sleep(0.5)
# which of them got 503 at once
busy = 0
for s in held:
    s.setblocking(False)
    try:
        if s.recv(64).startswith(b"HTTP/1.1 503"): busy += 1
    except (BlockingIOError, OSError): pass
res = [cheap(port, src="127.0.0.2", timeout=35) for _ in range(5)]
print(f"1000 idle connections from 127.0.0.1: {busy} answered 503 at once, {1000-busy} held; 5 requests from 127.0.0.2: " + ", ".join(f"{st} in {ms:.1f} ms" if ms is not None else st for ms, st in res))
for s in held: s.close()
p.terminate(); p.wait()
