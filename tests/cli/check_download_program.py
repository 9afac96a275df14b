#!/usr/bin/env python3
"""Runs the built or installed mernalt-lirvane-cli with --download against a
small HTTP server on 127.0.0.1, which the program reaches as its proxy: the
program asks the real service's address and the songs' hosts, and the proxy
answers for all of them. Nothing is routed for tests only: the program takes
the system's proxy as it always does (the http_proxy variable on Linux,
Internet Options on Windows).

Checks that:
- the listed songs arrive in the folder, which is made when missing; a page
  served as a song fails as "不是音频文件"; the run ends with the closing
  line and exit status 1 (0 when nothing failed);
- (POSIX only) SIGINT during a download stops it at once with exit status 1
  and leaves only .part files.

  check_download_program.py [--wine WINE_RUN] CLI

--wine WINE_RUN: CLI is a Windows program, run through WINE_RUN
(scripts/wine-run.sh), whose prefix gets the proxy in Internet Options for
the run; the interrupt is then not checked.
"""

import argparse
import http.server
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

SONG = b"ID3\x04" + bytes(range(256)) * 64
PAGE = b"<!DOCTYPE html><title>gone</title>"
SONG_HOST = "http://music.example"
STOP = threading.Event()
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def song_xml(singer, title, address):
    return (
        f"<song><xsinger_name><![CDATA[{singer} ]]></xsinger_name>\n"
        f"<xsong_name><![CDATA[{title} ]]></xsong_name>\n"
        f"<xsong_url><![CDATA[{address} ]]></xsong_url></song>\n"
    )


# Account -> its songs: (singer, title, path on the song host).
PLAYLISTS = {
    "1": [("周杰伦", "晴天", "/qingtian.mp3")],
    "2": [("S", "One", "/one.mp3"), ("S", "Page", "/page.mp3")],
    "3": [("S", "Slow", "/slow.mp3")],
}


def playlist(account):
    songs = "".join(song_xml(s, t, SONG_HOST + p) for s, t, p in PLAYLISTS.get(account, []))
    document = '<?xml version="1.0" encoding="GB2312"?>\n<playlist>\n' + songs + "</playlist>\n"
    return document.encode("gbk")


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, body, kind, length=None):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        if "uin=" in self.path:  # the service, whatever its host
            self.answer(playlist(self.path.split("uin=", 1)[1]), "text/xml")
        elif self.path == SONG_HOST + "/page.mp3":
            self.answer(PAGE, "text/html")
        elif self.path == SONG_HOST + "/slow.mp3":
            # The first bytes, then nothing until the check ends.
            self.answer(SONG[:8192], "audio/mpeg", length=len(SONG) * 10)
            STOP.wait(30)
        elif self.path.startswith(SONG_HOST + "/"):
            self.answer(SONG, "audio/mpeg")
        else:
            self.send_error(404)


def wine_proxy(wine_run, proxy):
    """Internet Options' proxy in the Wine prefix: the settings blob that
    WinHttpGetIEProxyConfigForCurrentUser reads. None removes it."""
    key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"
    if proxy is None:
        subprocess.run(["bash", wine_run, "reg", "delete", key, "/v", "DefaultConnectionSettings", "/f"],
                       capture_output=True)
        return
    word = lambda n: n.to_bytes(4, "little")
    blob = word(0x46) + word(1) + word(3) + word(len(proxy)) + proxy.encode() + word(0) + bytes(32)
    subprocess.run(["bash", wine_run, "reg", "add", key, "/v", "DefaultConnectionSettings",
                    "/t", "REG_BINARY", "/d", blob.hex(), "/f"], check=True, capture_output=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine")
    parser.add_argument("cli")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    proxy = f"127.0.0.1:{server.server_address[1]}"
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["http_proxy"] = "http://" + proxy
    command = ["bash", args.wine, args.cli] if args.wine else [args.cli]
    if args.wine:
        wine_proxy(args.wine, proxy)
    try:
        with tempfile.TemporaryDirectory(prefix="lirvane-download-") as scratch:
            run_downloads(command, env, scratch)
            if not args.wine:
                run_interrupt(command, env, scratch)
    finally:
        STOP.set()
        if args.wine:
            wine_proxy(args.wine, None)
        server.shutdown()
    for failure in FAILURES:
        print("FAIL:", failure, file=sys.stderr)
    if not FAILURES:
        print("check_download_program: songs arrive" + ("" if args.wine else ", SIGINT keeps .part files"))
    return 1 if FAILURES else 0


def program_path(command, path):
    """`path` as the program reads it: under Wine through its drive Z:, which
    is the root of the Linux file system."""
    if command[0] != "bash":
        return path
    return "Z:" + path.replace("/", "\\")


def run_downloads(command, env, scratch):
    cases = [
        # account, files expected, last line, exit status
        ("1", {"晴天-周杰伦.mp3": SONG}, "下载完成!!成功:1 已存在:0 失败:0", 0),
        ("2", {"One-S.mp3": SONG}, "下载完成!!成功:1 已存在:0 失败:1", 1),
    ]
    for account, files, summary, status in cases:
        folder = os.path.join(scratch, "account " + account, "songs")
        done = subprocess.run(command + [account, "--download", program_path(command, folder)], env=env,
                              capture_output=True, timeout=120)
        err = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        what = f"account {account}: "
        check(done.returncode == status, what + f"exit status {done.returncode}, not {status}\n{err}")
        found = {}
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                with open(os.path.join(folder, name), "rb") as file:
                    found[name] = file.read()
        check(found == files, what + f"the folder holds {sorted(found)}, not {sorted(files)}")
        lines = err.splitlines()
        check(lines[-1:] == [summary], what + f"standard error ends with {lines[-1:]}:\n{err}")
        if account == "2":
            check("失败 Page-S：不是音频文件" in lines, what + "no line for the page:\n" + err)


def run_interrupt(command, env, scratch):
    folder = os.path.join(scratch, "interrupted")
    part = os.path.join(folder, "Slow-S.mp3.part")
    program = subprocess.Popen(command + ["3", "--download", folder], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while not os.path.exists(part) and time.monotonic() < deadline and program.poll() is None:
        time.sleep(0.05)
    check(os.path.exists(part), "the slow song never began its .part file")
    interrupted = time.monotonic()
    program.send_signal(signal.SIGINT)
    try:
        err = program.communicate(timeout=30)[1].decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        program.kill()
        check(False, "SIGINT did not stop the download")
        return
    took = time.monotonic() - interrupted
    check(program.returncode == 1, f"exit status {program.returncode} after SIGINT, not 1\n{err}")
    check(took < 10, f"the program took {took:.1f} s to stop")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(names == ["Slow-S.mp3.part"], f"after SIGINT the folder holds {names}")
    check(err.endswith("下载已取消!!成功:0 已存在:0 失败:0 未完成:1\n"), "after SIGINT:\n" + err)


if __name__ == "__main__":
    sys.exit(main())
