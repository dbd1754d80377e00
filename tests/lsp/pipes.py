#!/usr/bin/env python3
"""vxls over pipes, as an editor runs it: framed messages on stdin, answers
on stdout, and how it ends (exit after shutdown, exit without it, a closed
stdin, a reader gone). pipes.py BIN_DIR FIXTURE.vx"""
import json, os, pathlib, subprocess, sys

bindir, fixture = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
failures = []

def check(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")

def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body

def read_messages(data):
    messages = []
    while data:
        header, _, rest = data.partition(b"\r\n\r\n")
        length = int(header.split(b":")[1])
        messages.append(json.loads(rest[:length]))
        data = rest[length:]
    return messages

def run(messages, close_early=False):
    """Sends the messages, then closes stdin; returns (answers, status, stderr)."""
    server = subprocess.run([os.path.join(bindir, "vxls")], input=b"".join(frame(m) for m in messages),
                            capture_output=True, timeout=30)
    return read_messages(server.stdout), server.returncode, server.stderr.decode()

uri = fixture.as_uri()
text = fixture.read_text()
initialize = {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"processId": None, "capabilities": {}}}
opened = {"jsonrpc": "2.0", "method": "textDocument/didOpen",
          "params": {"textDocument": {"uri": uri, "languageId": "vorlix", "version": 1, "text": text}}}
def at(id, method, line, character, **extra):
    return {"jsonrpc": "2.0", "id": id, "method": method,
            "params": {"textDocument": {"uri": uri}, "position": {"line": line, "character": character}, **extra}}
shutdown = {"jsonrpc": "2.0", "id": 99, "method": "shutdown"}
exit_ = {"jsonrpc": "2.0", "method": "exit"}

class Session:
    """vxls running, spoken to one message at a time."""
    def __init__(self):
        self.server = subprocess.Popen([os.path.join(bindir, "vxls")], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    def send(self, message):
        self.server.stdin.write(frame(message))
        self.server.stdin.flush()
    def receive(self):
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = self.server.stdout.read(1)
            if not byte:
                raise EOFError("vxls ended")
            header += byte
        return json.loads(self.server.stdout.read(int(header.split(b":")[1])))
    def until(self, wanted):
        while True:
            message = self.receive()
            if wanted(message):
                return message

# A session from initialize to exit.
session = Session()
session.send(initialize)
check("initialize", session.until(lambda m: m.get("id") == 1)["result"]["serverInfo"]["name"] == "vxls")
session.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
session.send(opened)
published = session.until(lambda m: m.get("method") == "textDocument/publishDiagnostics")
codes = [d["code"] for d in published["params"]["diagnostics"]]
check("diagnostics", codes == ["VX0101", "VX0201", "VX0301"], codes)
session.send(at(2, "textDocument/definition", 8, 6))
definition = session.until(lambda m: m.get("id") == 2)
check("definition", definition.get("result", {}).get("range", {}).get("start") == {"line": 2, "character": 1}, definition)
session.send(at(3, "textDocument/hover", 6, 6))
hover = session.until(lambda m: m.get("id") == 3)
check("hover", "yellow" in json.dumps(hover), hover)
session.send(shutdown)
check("shutdown", session.until(lambda m: m.get("id") == 99).get("result", "missing") is None)
session.send(exit_)
status = session.server.wait(timeout=30)
check("exit status after shutdown and exit", status == 0, status)

# The end of the input ends it: cleanly after shutdown, with status 1 before.
answers, status, err = run([initialize, shutdown])
check("closed stdin after shutdown", status == 0 and err == "", f"{status} {err!r}")
answers, status, err = run([initialize, opened])
check("closed stdin before shutdown", status == 1 and "input ended" in err, f"{status} {err!r}")
answers, status, err = run([initialize, exit_])
check("exit without shutdown", status == 1, f"{status} {err!r}")

# Bytes that are no protocol get answers, not a crash.
server = subprocess.run([os.path.join(bindir, "vxls")],
                        input=b"Content-Length: 3\r\n\r\n{{{" + b"garbage\r\n\r\n" + frame(initialize) + frame(shutdown) + frame(exit_),
                        capture_output=True, timeout=30)
answers = read_messages(server.stdout)
check("garbage", server.returncode == 0 and answers[0]["error"]["code"] == -32700 and answers[1]["id"] == 1,
      f"{server.returncode} {answers}")

# A reader that went away: the server ends instead of writing on.
reader_gone = subprocess.Popen([os.path.join(bindir, "vxls")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
reader_gone.stdout.close()
try:
    reader_gone.stdin.write(frame(initialize) + frame(opened))
    reader_gone.stdin.flush()
except BrokenPipeError:
    pass
status = reader_gone.wait(timeout=30)
check("reader gone", status == 1 and b"cannot be written" in reader_gone.stderr.read(), status)

# Arguments: --stdio (which clients add) is taken, anything else refused.
check("--stdio", subprocess.run([os.path.join(bindir, "vxls"), "--stdio"], input=frame(exit_),
                                capture_output=True, timeout=30).returncode == 1)
check("unknown argument", subprocess.run([os.path.join(bindir, "vxls"), "--tcp"], capture_output=True,
                                         timeout=30).returncode == 2)

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
