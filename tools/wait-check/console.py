"""The app and the demo school, the app's message connection through the proxy, and
the app's console driven line by line."""
import os, select, socket, subprocess, time

from proxy import Proxy

_SERVER_VARIABLES = ["MIS_API_URL", "MIS_NOTICE_QUERY_URL", "MIS_NOTICE_CONTACTS_URL", "MIS_APP_SCORE_URL",
                     "MIS_OPEN_API_URL", "MIS_CARE_OPEN_API_URL", "MIS_WEB_SITE_URL", "MIS_ADMIN_WEB_URL",
                     "MIS_EDU_WEB_URL", "MIS_CARD_WEB_URL", "MIS_READING_WEB_URL", "MIS_RESOURCE_CLOUD_URL",
                     "MIS_LEARN_WEB_URL"]


class App:
    def __init__(self, build, home, proxy_commands=()):
        """`proxy_commands`: control lines the proxy takes before the app starts (and
        connects). A second App on the same home is the app started again on its data."""
        self.demo = subprocess.Popen([os.path.join(build, "mis-demo-server")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=open(os.path.join(home, "demo.log"), "a"),
                                     text=True)
        # "api=… hosts=… message=…": each item by its name.
        first = dict(item.split("=", 1) for item in self.demo.stdout.readline().split())
        api = first["api"]
        self.proxy = Proxy(int(first["message"].rsplit(":", 1)[1]), open(os.path.join(home, "proxy.log"), "a"))
        self.proxy.start()
        for line in proxy_commands:
            self.proxy.log("control: %s -> %s" % (line, self.proxy.command(line.split())))
        self.started = time.time()
        env = dict(os.environ, MIS_HOME=home, MIS_MESSAGE_HOST="127.0.0.1", MIS_MESSAGE_PORT=str(self.proxy.port))
        env.update({name: api for name in _SERVER_VARIABLES})
        if "hosts" in first:
            env["MIS_HOSTS"] = first["hosts"]
        self.build, self.home, self.env = build, home, env
        self.transcript = open(os.path.join(home, "console.log"), "a")
        self.start_app()

    def start_app(self):
        self.app = subprocess.Popen([os.path.join(self.build, "mis-teacher")], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=self.env, cwd=self.home)
        self.marks = 0
        self.pending = b""

    def kill_and_start_again(self):
        """The app is killed (as the system kills it: no chance to save anything) and started
        again on its data folder; the school and the proxy stay as they are."""
        self.app.kill()
        self.app.wait(10)
        self.transcript.write("\n--- the app was killed and started again ---\n")
        self.start_app()

    def control(self, line):
        """A line to the proxy; its answer."""
        with socket.create_connection(("127.0.0.1", self.proxy.control_port)) as c:
            c.sendall((line + "\n").encode())
            return c.makefile().readline().strip()

    def run(self, *commands, timeout=180):
        """Sends the commands; what the app printed for them, once it has done them all.
        An unknown command after them marks the end: the app answers it in turn."""
        self.marks += 1
        mark = "mark%d" % self.marks
        self.app.stdin.write(("".join(c + "\n" for c in commands) + mark + "\n").encode())
        self.app.stdin.flush()
        end = ('error: unknown command "%s"' % mark).encode()
        deadline = time.time() + timeout
        while end not in self.pending:
            if time.time() > deadline:
                raise RuntimeError("the app did not get through %r" % (commands,))
            if select.select([self.app.stdout], [], [], 1)[0]:
                chunk = os.read(self.app.stdout.fileno(), 65536)
                if not chunk:
                    raise RuntimeError("the app ended")
                self.pending += chunk
        at = self.pending.index(end)
        printed = self.pending[:at].decode(errors="replace")
        self.pending = self.pending[self.pending.index(b"\n", at) + 1:]
        self.transcript.write(printed)
        self.transcript.flush()
        return printed

    def busy(self, picture):
        """The signs of waiting on screen now, as the console's picture names them."""
        printed = self.run("patience 0", "picture %s" % picture)
        return [line for line in printed.splitlines() if line.startswith("unexpected busy")]

    def close(self):
        try:
            self.app.stdin.close()
            self.app.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self.app.kill()
        self.demo.stdin.close()
        self.demo.wait(10)


def errors(printed):
    return [line for line in printed.splitlines() if line.startswith("error:")]
