#!/usr/bin/env python3
"""What a user would script instead of mernalt-lirvane-cli: one GET of the
playlist service (through the proxy the environment names, as the program
goes), the body cut at its first NUL and decoded from GBK, the same pattern
with re.finditer ignoring case, multiline, and one line per song on standard
output in the program's default format (account, title, singer, address,
tab-separated, UTF-8).
usage: peer_cli.py ACCOUNT"""
import re
import sys
import urllib.request

ADDRESS = "http://qzone-music.qq.com/fcg-bin/cgi_playlist_xml.fcg?uin="
PATTERN = (r"\[CDATA\[(.*?)\s\]\]></xsinger_name>" "\n"
           r"<xsong_name><!\[CDATA\[(.*?)\s\]\]></xsong_name>" "\n"
           r"<xsong_url><!\[CDATA\[(.*?)\s\]\]></xsong_")


def main(account: str) -> None:
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    with urllib.request.urlopen(ADDRESS + account) as answer:
        body = answer.read()
    text = body.split(b"\0", 1)[0].decode("gbk", errors="replace")
    for m in re.finditer(PATTERN, text, re.IGNORECASE | re.MULTILINE):
        sys.stdout.write(f"{account}\t{m[2]}\t{m[1]}\t{m[3]}\n")


if __name__ == "__main__":
    main(sys.argv[1])
