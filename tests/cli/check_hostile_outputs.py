#!/usr/bin/env python3
"""Reads back what the program writes for hostile fields, with Python's own
readers, and checks every format against the fields' exact texts:

- CSV through the csv module (strict), cell by cell, with a leading
  apostrophe where a cell could start a formula;
- TSV line by line, with the same number of fields on every line;
- M3U8 line by line: "#EXTM3U", then pairs of "#EXTINF:-1,..." and an
  address that is no tag and not blank, the songs without one left out and
  counted on standard error;
- JSON through the json module, to exactly the texts the service sent.

Nothing but CR LF (CSV), tab and LF (TSV) or LF (M3U8) may be a control
character in those files, nor anything but LF on standard error.

  check_hostile_outputs.py [--emulator PROGRAM] [--crlf-standard-error]
                           HOSTILE_OUTPUTS CLI

HOSTILE_OUTPUTS is tests/cli/hostile_outputs, CLI the built
mernalt-lirvane-cli; under a cross build both run through the emulator.
Windows programs end their lines on standard error, which is in text mode
there, with CR LF: --crlf-standard-error reads them as LF.
"""

import argparse
import csv
import io
import json
import os
import subprocess
import sys

FAILURES = []
STANDARD_ERROR_LINE_END = "\n"


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def controls_as_spaces(text):
    """The program's one rule, written again from its description."""
    return "".join(
        " " if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F else c for c in text
    )


def csv_cell(text):
    mark = "'" if text[:1] in ("=", "+", "-", "@", "\t", "\r") else ""
    return mark + controls_as_spaces(text)


def playable(address):
    line = controls_as_spaces(address).lstrip(" ")
    return line != "" and not line.startswith("#")


def controls_other_than(text, allowed):
    return sorted({c for c in text if controls_as_spaces(c) == " " and c != " " and c not in allowed})


class Program:
    def __init__(self, emulator, path):
        self.command = ([emulator] if emulator else []) + [path]

    def run(self, *arguments, stdout=subprocess.PIPE):
        return subprocess.run(
            self.command + list(arguments), stdout=stdout, stderr=subprocess.PIPE, timeout=300
        )


def read_fields(hostile, kind):
    result = hostile.run("fields", kind)
    songs = []
    for line in result.stdout.decode("ascii").splitlines():
        title, singer, address = (bytes.fromhex(h).decode("utf-8") for h in line.split("\t"))
        songs.append((title, singer, address))
    return songs


def check_csv(name, text, header, expected_rows):
    check(controls_other_than(text.replace("\r\n", ""), "") == [], f"{name}: a control character")
    try:
        records = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except csv.Error as error:
        check(False, f"{name}: not CSV: {error}")
        return
    check(records[:1] == [header], f"{name}: header {records[:1]}")
    rows = records[1:]
    check(len(rows) == len(expected_rows), f"{name}: {len(rows)} records, not {len(expected_rows)}")
    for got, fields in zip(rows, expected_rows):
        want = [csv_cell(field) for field in fields]
        check(got == want, f"{name}: {got!r} is not {want!r}")


def check_tsv(name, text, expected_rows):
    check(controls_other_than(text, "\t\n") == [], f"{name}: a control character")
    check(text.endswith("\n"), f"{name}: no line end at the end")
    lines = text[:-1].split("\n") if text else []
    check(len(lines) == len(expected_rows), f"{name}: {len(lines)} lines, not {len(expected_rows)}")
    for line, fields in zip(lines, expected_rows):
        got = line.split("\t")
        want = [controls_as_spaces(field) for field in fields]
        check(got == want, f"{name}: {got!r} is not {want!r}")


def check_m3u8(name, text, expected_rows):
    """expected_rows: (first column, address) of every song, left-out ones included."""
    check(controls_other_than(text, "\n") == [], f"{name}: a control character")
    lines = text.split("\n")
    check(lines[0] == "#EXTM3U" and lines[-1] == "", f"{name}: not a playlist")
    lines = lines[1:-1]
    kept = [row for row in expected_rows if playable(row[1])]
    check(len(lines) == 2 * len(kept), f"{name}: {len(lines)} lines for {len(kept)} songs")
    for i, (title, address) in enumerate(kept):
        entry, location = lines[2 * i : 2 * i + 2] or ("", "")
        check(entry == "#EXTINF:-1," + controls_as_spaces(title), f"{name}: entry {entry!r}")
        check(location == controls_as_spaces(address), f"{name}: address {location!r}")
        check(playable(location), f"{name}: {location!r} would not play")
    return len(expected_rows) - len(kept)


def check_exports(hostile):
    songs = read_fields(hostile, "export")
    rows = [(title + "-" + singer, address) for title, singer, address in songs]
    check(any("\n" in field for row in rows for field in row), "export: no line feed in the table")
    for format in ("csv", "tsv", "m3u8"):
        result = hostile.run("export", format)
        name = "export " + format
        text = result.stdout.decode("utf-8")
        written = len(rows)
        if format == "csv":
            check(text.startswith("\ufeff"), f"{name}: no byte order mark")
            check_csv(name, text[1:], ["歌曲名/歌手", "歌曲地址"], rows)
        elif format == "tsv":
            check_tsv(name, text, rows)
        else:
            written -= check_m3u8(name, text, rows)
        check(standard_error(result) == f"songs: {written}\n", f"{name}: {result.stderr!r}")


def check_command_line(hostile):
    songs = read_fields(hostile, "cli")
    rows = [("42",) + song for song in songs]
    for format in ("tsv", "csv", "json", "m3u8"):
        result = hostile.run("cli", "42", "--format", format)
        name = "command line " + format
        check(result.returncode == 0, f"{name}: exit status {result.returncode}")
        text = result.stdout.decode("utf-8")
        err = standard_error(result)
        check(controls_other_than(err, "\n") == [], f"{name}: a control character on standard error")
        lines = ["QQ:42获取中..", f"QQ:42获取完成!!空间音乐总数:{len(songs)}"]
        if format == "csv":
            check_csv(name, text, ["account", "title", "singer", "address"], rows)
        elif format == "tsv":
            check_tsv(name, text, rows)
        elif format == "m3u8":
            left_out = check_m3u8(name, text, [(t + "-" + s, a) for t, s, a in songs])
            check(left_out > 0, f"{name}: the table has no address to leave out")
            lines.append(f"M3U8:略去{left_out}首地址无效的歌曲")
        else:
            try:
                document = json.loads(text)
                account = document["accounts"][0]
                got = [(s["title"], s["singer"], s["address"]) for s in account["songs"]]
                check(got == songs, f"{name}: the songs differ from the exact texts")
                check(account["count"] == len(songs), f"{name}: count {account['count']}")
            except (ValueError, KeyError, IndexError) as error:
                check(False, f"{name}: not the document: {error!r}")
        lines.append("requests: 1")
        check(err == "".join(line + "\n" for line in lines), f"{name}: standard error {err!r}")


def standard_error(result):
    return result.stderr.decode("utf-8").replace(STANDARD_ERROR_LINE_END, "\n")


def closed_pipe():
    """The write end of a pipe whose reader has gone."""
    reader, writer = os.pipe()
    os.close(reader)
    return writer


def check_dead_standard_output(hostile, program):
    message = "mernalt-lirvane-cli: cannot write to standard output\n"
    writer = closed_pipe()
    result = hostile.run("cli", "42", "43", stdout=writer)
    err = standard_error(result)
    check(result.returncode == 1, f"dead output: exit status {result.returncode}\n{err}")
    check(err.endswith(message + "requests: 1\n"), f"dead output: standard error {err!r}")
    # The program itself, without the tests' main: SIGPIPE must not end it
    # before it can say so.
    result = program.run("--version", stdout=writer)
    os.close(writer)
    check(result.returncode == 1, f"--version to a closed pipe: exit status {result.returncode}")
    check(standard_error(result) == message, f"--version to a closed pipe: {result.stderr!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="")
    parser.add_argument("--crlf-standard-error", action="store_true")
    parser.add_argument("hostile_outputs")
    parser.add_argument("cli")
    arguments = parser.parse_args()
    global STANDARD_ERROR_LINE_END
    if arguments.crlf_standard_error:
        STANDARD_ERROR_LINE_END = "\r\n"
    hostile = Program(arguments.emulator, arguments.hostile_outputs)
    program = Program(arguments.emulator, arguments.cli)
    check_exports(hostile)
    check_command_line(hostile)
    check_dead_standard_output(hostile, program)
    for failure in FAILURES:
        print(failure, file=sys.stderr)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
