#!/usr/bin/env python3
"""Makes the Debian package's documents from the project's own files.

  package-docs.py changelog CHANGELOG.md VERSION MAINTAINER OUT.gz
      the Debian changelog (changelog.gz) with one entry per version
  package-docs.py metainfo CHANGELOG.md VERSION LICENSE TEMPLATE OUT
      the AppStream metainfo: TEMPLATE with @VERSION@, @LICENSE@ and
      @RELEASES@ (one <release> per version) filled in
  package-docs.py copyright LICENSE_FILE SPDX_ID OUT
      the machine-readable copyright file (DEP-5) carrying LICENSE_FILE

CHANGELOG.md holds "## VERSION - YYYY-MM-DD" headings, newest first, each
followed by paragraphs and "- " items; the newest must be VERSION, so the
version lives in one place and the history cannot fall behind it.
"""

import datetime
import email.utils
import gzip
import html
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\d+(?:\.\d+)*) - (\d{4}-\d{2}-\d{2})\s*$")


class Release:
    def __init__(self, version, date):
        self.version = version
        self.date = date
        self.paragraphs = []  # text before the items
        self.items = []


def read_changelog(path):
    releases = []
    current = None
    after_blank = True
    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip()
        heading = HEADING.match(line)
        if heading:
            current = Release(heading.group(1), datetime.date.fromisoformat(heading.group(2)))
            releases.append(current)
        elif current is None or not line:
            pass
        elif line.startswith("- "):
            current.items.append(line[2:].strip())
        elif line.startswith("  ") and current.items and not after_blank:
            current.items[-1] += " " + line.strip()
        elif current.paragraphs and not after_blank:
            current.paragraphs[-1] += " " + line.strip()
        else:
            current.paragraphs.append(line.strip())
        after_blank = not line
    return releases


def newest_checked(releases, version, path):
    if not releases:
        sys.exit(f"{path}: no '## VERSION - YYYY-MM-DD' heading")
    if releases[0].version != version:
        sys.exit(f"{path}: the newest entry is {releases[0].version}, the project is {version}")
    return releases


def debian_changelog(releases, maintainer):
    entries = []
    for release in releases:
        changes = release.items or release.paragraphs
        lines = [f"mernalt-lirvane ({release.version}) unstable; urgency=medium", ""]
        for change in changes:
            lines += textwrap.wrap(change, 78, initial_indent="  * ", subsequent_indent="    ")
        stamp = datetime.datetime.combine(release.date, datetime.time(), datetime.timezone.utc)
        lines += ["", f" -- {maintainer}  {email.utils.format_datetime(stamp)}", ""]
        entries.append("\n".join(lines))
    return "\n".join(entries)


def appstream_releases(releases):
    out = []
    for release in releases:
        out.append(f'    <release version="{release.version}" date="{release.date.isoformat()}">')
        out.append("      <description>")
        for paragraph in release.paragraphs:
            out.append(f"        <p>{html.escape(paragraph, quote=False)}</p>")
        if release.items:
            out.append("        <ul>")
            out += [f"          <li>{html.escape(item, quote=False)}</li>" for item in release.items]
            out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    return "\n".join(out)


def dep5_copyright(license_text, spdx_id):
    lines = license_text.strip("\n").split("\n")
    holders = [line[len("Copyright (c) "):] for line in lines if line.startswith("Copyright (c) ")]
    body = [" ." if not line.strip() else " " + line for line in lines]
    return "\n".join([
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
        "Upstream-Name: mernalt-lirvane",
        "",
        "Files: *",
        "Copyright: " + "\n           ".join(holders),
        f"License: {spdx_id}",
        "",
        f"License: {spdx_id}",
        *body,
        "",
    ])


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main(args):
    command = args[0] if args else ""
    if command == "changelog" and len(args) == 5:
        _, changelog, version, maintainer, out = args
        releases = newest_checked(read_changelog(changelog), version, changelog)
        # Level 9 and no time stamp: the smallest file, the same bytes on every build.
        data = gzip.compress(debian_changelog(releases, maintainer).encode(), compresslevel=9, mtime=0)
        with open(out, "wb") as file:
            file.write(data)
    elif command == "metainfo" and len(args) == 6:
        _, changelog, version, spdx_id, template, out = args
        releases = newest_checked(read_changelog(changelog), version, changelog)
        text = open(template, encoding="utf-8").read()
        text = text.replace("@VERSION@", version).replace("@LICENSE@", spdx_id)
        write(out, text.replace("@RELEASES@", appstream_releases(releases)))
    elif command == "copyright" and len(args) == 4:
        _, license_file, spdx_id, out = args
        write(out, dep5_copyright(open(license_file, encoding="utf-8").read(), spdx_id))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
