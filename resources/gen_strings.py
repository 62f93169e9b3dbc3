#!/usr/bin/env python3
"""Turns resources/strings.txt, the one source of the string table, into the
STRINGTABLE of VELMRES.DLL and the table compiled into the portable core."""
import sys


def read_table(path):
    entries = []
    seen = set()
    with open(path, encoding="ascii") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            num, sep, text = line.partition("\t")
            if not sep or not num.isdigit():
                sys.exit(f"{path}:{lineno}: expected 'id<TAB>text'")
            ident = int(num)
            if ident in seen:
                sys.exit(f"{path}:{lineno}: id {ident} appears twice")
            seen.add(ident)
            entries.append((ident, text))
    return entries


def c_literal(text):
    # The source already uses C escapes (\t \n \r \\); only quotes need one.
    return '"' + text.replace('"', '\\"') + '"'


def rc_literal(text):
    # windres reads C escapes too; a quote is doubled in resource scripts.
    return '"' + text.replace('"', '""') + '"'


def main():
    src, inc_out, rc_out = sys.argv[1:4]
    entries = read_table(src)
    with open(inc_out, "w", encoding="ascii") as f:
        f.write("// Generated from resources/strings.txt; do not edit.\n")
        for ident, text in entries:
            f.write(f"{{{ident}, {c_literal(text)}}},\n")
    with open(rc_out, "w", encoding="ascii") as f:
        f.write("// Generated from resources/strings.txt; do not edit.\nSTRINGTABLE\nBEGIN\n")
        for ident, text in entries:
            f.write(f"  {ident}, {rc_literal(text)}\n")
        f.write("END\n")


if __name__ == "__main__":
    main()
