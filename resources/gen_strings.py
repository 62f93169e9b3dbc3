#!/usr/bin/env python3
"""Turns resources/strings.txt, the one source of the string table, into the
STRINGTABLE of VELMRES.DLL, the table compiled into the portable core, and the header
of the texts' names (strings_ids.h) that both builds' code uses.

  gen_strings.py strings.txt table.inc strings.rc strings_ids.h
"""
import os
import re
import sys

NAME_RE = re.compile(r"^IDS_[A-Z0-9_]+$")


def read_table(path):
    entries = []
    seen_ids = set()
    seen_names = set()
    with open(path, encoding="ascii") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            num, sep1, rest = line.partition("\t")
            name, sep2, text = rest.partition("\t")
            if not sep1 or not num.isdigit():
                sys.exit(f"{path}:{lineno}: expected 'id<TAB>IDS_NAME<TAB>text'")
            if not sep2 or not NAME_RE.match(name):
                sys.exit(f"{path}:{lineno}: text {num} has no IDS_ name "
                         "(expected 'id<TAB>IDS_NAME<TAB>text'; scripts/name_texts.py names it)")
            ident = int(num)
            if ident in seen_ids:
                sys.exit(f"{path}:{lineno}: id {ident} appears twice")
            if name in seen_names:
                sys.exit(f"{path}:{lineno}: name {name} appears twice")
            seen_ids.add(ident)
            seen_names.add(name)
            entries.append((ident, name, text))
    return entries


def c_literal(text):
    # The source already uses C escapes (\t \n \r \\); only quotes need one.
    return '"' + text.replace('"', '\\"') + '"'


def rc_literal(text):
    # windres reads C escapes too; a quote is doubled in resource scripts.
    return '"' + text.replace('"', '""') + '"'


def write_if_changed(path, content):
    # An unchanged header keeps its time stamp, so a new text rebuilds only what uses it.
    try:
        with open(path, encoding="ascii") as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="ascii") as f:
        f.write(content)


def main():
    src, inc_out, rc_out, ids_out = sys.argv[1:5]
    entries = read_table(src)
    # The table's own name (resources/strings.txt, driver/strings.txt) and a header guard
    # of the header's name, so that each table's header stands on its own.
    source = "/".join(os.path.normpath(src).split(os.sep)[-2:])
    guard = re.sub(r"[^A-Z0-9]", "_", os.path.basename(ids_out).upper())
    inc = [f"// Generated from {source}; do not edit.\n"]
    inc += [f"{{{ident}, {c_literal(text)}}},\n" for ident, _, text in entries]
    write_if_changed(inc_out, "".join(inc))
    rc = [f"// Generated from {source}; do not edit.\nSTRINGTABLE\nBEGIN\n"]
    rc += [f"  {ident}, {rc_literal(text)}\n" for ident, _, text in entries]
    rc.append("END\n")
    write_if_changed(rc_out, "".join(rc))
    ids = [f"/* Generated from {source}; do not edit. The number of every text of\n"
           " * the string table by its name. Plain #defines: resource scripts read it too. */\n"
           f"#ifndef {guard}\n#define {guard}\n\n"]
    ids += [f"#define {name} {ident}\n" for ident, name, _ in entries]
    ids.append("\n#endif\n")
    write_if_changed(ids_out, "".join(ids))


if __name__ == "__main__":
    main()
