#!/usr/bin/env python3
"""The language server's answer times on a 10,000-line script of 1,000 labels
and 100 variables (lsp_edit.py VXLS): the script opened, then 40 edits typed
one character at a time in its middle; for each, the time from sending the
edit to receiving its diagnostics, and the time of a completion inside "["
and of a hover asked right behind it. Prints "edit MEDIAN MAX", "completion
MEDIAN MAX" and "hover MEDIAN MAX", milliseconds."""
import json, statistics, subprocess, sys, time

# 100 variables declared at the top (the language holds 497), 1,000 labels,
# a mistake in one block of ten.
lines = [",".join(f"[v{i}]" for i in range(j, j + 10)).join(["DEC ", ""]) for j in range(0, 100, 10)]
for i in range(999):
    v = f"v{i % 100}"
    lines += [f"%l{i}", f"LET [{v}] {i}", f"CALCVAR [{v}]=[{v}]+'1'", f"IF [{v}]=' 5' GOTO l{i}",
              f"ECHOLN [{v}]", "TEXT 14", "ECOHLN a typo" if i % 10 == 0 else "ECHOLN text",
              f"LINKVAR [{v}]=[{v}]+' x'", f"GOTO l{i + 1}", "REM end"]
lines.append(f"%l999")
text = "\n".join(lines) + "\n"

server = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

def send(message):
    body = json.dumps(message).encode()
    server.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    server.stdin.flush()

def receive(wanted):
    while True:
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            header += server.stdout.read(1)
        message = json.loads(server.stdout.read(int(header.split(b":")[1])))
        if wanted(message):
            return message

uri = "file:///bench/big.vx"
send({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}})
receive(lambda m: m.get("id") == 0)
send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
      "params": {"textDocument": {"uri": uri, "languageId": "vorlix", "version": 1, "text": text}}})
receive(lambda m: m.get("method") == "textDocument/publishDiagnostics")

edits, completions, hovers = [], [], []
line = 5014  # an ECHOLN [v...] line in the middle
for n in range(40):
    version = n + 2
    start = time.perf_counter()
    send({"jsonrpc": "2.0", "method": "textDocument/didChange",
          "params": {"textDocument": {"uri": uri, "version": version},
                     "contentChanges": [{"range": {"start": {"line": line, "character": 8},
                                                   "end": {"line": line, "character": 8}}, "text": "x"}]}})
    receive(lambda m: m.get("method") == "textDocument/publishDiagnostics" and m["params"].get("version") == version)
    edits.append(time.perf_counter() - start)
    start = time.perf_counter()
    send({"jsonrpc": "2.0", "id": version, "method": "textDocument/completion",
          "params": {"textDocument": {"uri": uri}, "position": {"line": line, "character": 8}}})
    receive(lambda m: m.get("id") == version)
    completions.append(time.perf_counter() - start)
    start = time.perf_counter()
    send({"jsonrpc": "2.0", "id": 1000 + version, "method": "textDocument/hover",
          "params": {"textDocument": {"uri": uri}, "position": {"line": line, "character": 9}}})
    receive(lambda m: m.get("id") == 1000 + version)
    hovers.append(time.perf_counter() - start)

send({"jsonrpc": "2.0", "id": 9999, "method": "shutdown"})
receive(lambda m: m.get("id") == 9999)
send({"jsonrpc": "2.0", "method": "exit"})
server.wait(timeout=30)
for name, times in (("edit", edits), ("completion", completions), ("hover", hovers)):
    print(name, f"{statistics.median(times) * 1000:.2f}", f"{max(times) * 1000:.2f}")
