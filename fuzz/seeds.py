#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora from the string literals of the test tables.

Usage: seeds.py <source tree> <seed folder>. Each target gets <seed folder>/<target>/, one file per distinct seed.
The demo service's sample document is added by the seed writer program. Every input a fuzzer ever found is kept in
fuzz/corpus/<target>/ and copied in as well, so that each run starts from every finding.
"""
import hashlib
import re
import sys
from pathlib import Path

# Which test files feed which target, and which of their literals make a useful seed.
SOURCES = {
    "task_document": (["tests/core/tasks/*_test.cc", "tests/controller/task_refresh_test.cc", "tests/demo-service/*.cc"],
                      lambda s: "{" in s or "[" in s),
    "navigation": (["tests/core/web/*_test.cc", "tests/core/net/*_test.cc", "tests/core/shell/*_test.cc", "tests/core/startup/*_test.cc",
                    "tests/controller/web_delegate_test.cc"], lambda s: ":" in s),
    "mark_done": (["tests/core/tasks/mark_done_test.cc", "tests/controller/tray_actions_test.cc",
                   "tests/core/net/*_test.cc", "tests/core/tasks/task_feed_test.cc"], lambda s: True),
    "join_link": (["tests/core/links/*_test.cc", "tests/controller/join_links_test.cc"], lambda s: True),
    "js_string": (["tests/core/tray/*_test.cc", "tests/demo-service/*.cc"], lambda s: True),
    "cookie_header": (["tests/core/tasks/cookie_header_test.cc", "tests/controller/task_refresh_test.cc"],
                      lambda s: "\n" not in s and "\t" not in s),
}

# The host table's hosts, each put into web URLs as a page link and a configured address would hold it.
HOST_SOURCES = ["tests/core/net/web_host_test.cc"]
HOST_URLS = [b"https://%s/", b"http://%s:8765/", b"https://u@%s/chat?q#f"]

# The cookie target reads a service address on its first line and one cookie per further line,
# "<S for secure, anything else for not>\t<domain>\t<name>\t<value>".
COOKIE_HOMES = ["https://app.tidewick.app/", "http://app.tidewick.app/", "http://127.0.0.1:8731/"]

SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "b": "\b", "f": "\f", "v": "\v", "a": "\a",
                  "\\": "\\", "'": "'", '"': '"', "?": "?"}


def unescape(body: str) -> bytes:
    """The bytes of an ordinary C++ string literal's body (UTF-8 execution character set)."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        e = body[i + 1]
        if e in SIMPLE_ESCAPES:
            out += SIMPLE_ESCAPES[e].encode()
            i += 2
        elif e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8", "surrogatepass")
            i += 2 + n
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += e.encode()
            i += 2
    return bytes(out)


TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|(?:u8|[uUL])?R"([^(\s]*)\((.*?)\)\1"|(?:u8|[uUL])?"((?:[^"\\\n]|\\.)*)"'
                   r"|'(?:[^'\\\n]|\\.)*'|[^\s]", re.S)


def literals(text: str):
    """The string literals of a C++ source, adjacent literals joined as the compiler joins them."""
    pending = None
    for m in TOKEN.finditer(text):
        token = m.group(0)
        if token.startswith("//") or token.startswith("/*"):
            continue
        if m.group(2) is not None:
            value = m.group(2).encode()
        elif m.group(3) is not None:
            value = unescape(m.group(3))
        else:
            if pending is not None:
                yield pending
                pending = None
            continue
        pending = value if pending is None else pending + value
    if pending is not None:
        yield pending


def cookie_seeds(values):
    domains = [v.decode("utf-8", "replace") for v in values if b"=" not in v and b" " not in v]
    for home in COOKIE_HOMES:
        yield (home + "\n" + "".join(f"-\t{d}\tsid\t42\n" for d in domains[:40])).encode()
        for d in domains:
            yield f"{home}\n-\t{d}\tsid\t42\nS\t{d}\tsecure\t1\n".encode()
    yield b"https://app.tidewick.app/\n-\tapp.tidewick.app\ta\t1\nS\t.tidewick.app\tb\t2\n-\texample.com\tx\t0\n"


def main() -> int:
    root = Path(sys.argv[1])
    out = Path(sys.argv[2])
    for target, (patterns, keep) in SOURCES.items():
        values = []
        for pattern in patterns:
            for path in sorted(root.glob(pattern)):
                values += [v for v in literals(path.read_text(encoding="utf-8")) if keep(v.decode("utf-8", "replace"))]
        seeds = cookie_seeds(values) if target == "cookie_header" else values
        if target == "navigation":
            for pattern in HOST_SOURCES:
                for path in sorted(root.glob(pattern)):
                    hosts = [v for v in literals(path.read_text(encoding="utf-8")) if b" " not in v]
                    seeds = seeds + [form % host for host in hosts for form in HOST_URLS]
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        findings = sorted((root / "fuzz" / "corpus" / target).glob("*"))
        for seed in list(seeds) + [path.read_bytes() for path in findings if path.is_file()]:
            (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
