#!/usr/bin/env python3
"""Checks that an executable ends on an uncaught exception through our own terminate handler
(src/terminate.cpp), not libstdc++'s verbose one, which brings the name demangler along.

    check_terminate.py path/to/Trevelyx.exe

The verbose handler is the one thing that writes "terminate called after throwing an instance of":
that text in the file means it was linked in. Exits 1 when it was, 2 when the file cannot be read.
"""
import sys

VERBOSE_HANDLER_TEXT = b"terminate called after throwing an instance of"


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
    except OSError as e:
        print("cannot read %s: %s" % (argv[1], e.strerror), file=sys.stderr)
        return 2
    if VERBOSE_HANDLER_TEXT in data:
        print("FAIL %s holds libstdc++'s verbose terminate handler (its text \"%s\"): "
              "our handler in src/terminate.cpp was not linked" % (argv[1], VERBOSE_HANDLER_TEXT.decode()))
        return 1
    print("ok   %s ends on an uncaught exception through our own terminate handler" % argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
