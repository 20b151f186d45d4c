#!/usr/bin/env python3
"""Builds the 32-bit release once more from a copy of the sources at another path, and compares it
byte for byte with the release that was built: the same commit must give the same file wherever it
is checked out and built.

    rebuild_release.py [--skip-if-missing] SOURCE_DIR RELEASE_EXE WORK_DIR

The copy holds the files git lists in SOURCE_DIR (tracked, and new ones it does not ignore), as
they are in the working tree, so that it is what the built release was made from. WORK_DIR is
emptied first and kept afterwards, so that a differing file can be looked at. Exits 1 when the
files differ or the build fails; with --skip-if-missing, 77 (skipped) when RELEASE_EXE is missing.
"""
import os
import shutil
import struct
import subprocess
import sys

SKIP = 77


def source_files(source):
    try:
        listed = subprocess.run(
            ["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError):
        # Not a checkout (an unpacked archive): everything but the build trees.
        for top, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs if not (top == source and d in ("build", ".git"))]
            for name in files:
                yield os.path.relpath(os.path.join(top, name), source)
        return
    for path in listed.decode("utf-8", "surrogateescape").split("\0"):
        if path and os.path.isfile(os.path.join(source, path)):
            yield path


def copy_sources(source, target):
    for path in source_files(source):
        os.makedirs(os.path.dirname(os.path.join(target, path)), exist_ok=True)
        shutil.copy2(os.path.join(source, path), os.path.join(target, path))


def pe_field_at(data, offset):
    """The PE header field a byte offset falls in, where it is one that could hold a build's time."""
    if len(data) < 0x40:
        return ""
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    fields = {pe + 8: ("time stamp", 4), pe + 24 + 64: ("checksum", 4)}
    for start, (name, size) in fields.items():
        if start <= offset < start + size:
            return " (the PE header's %s)" % name
    return ""


def main(argv):
    args = argv[1:]
    skip_if_missing = "--skip-if-missing" in args
    args = [a for a in args if a != "--skip-if-missing"]
    if len(args) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, release, work = (os.path.abspath(a) for a in args)
    if not os.path.isfile(release):
        if skip_if_missing:
            print("SKIP %s does not exist: build the 32-bit release first" % release)
            return SKIP
        print("FAIL %s does not exist" % release)
        return 1

    # Another path than the first build's, and of another length, so that a path written into the
    # file shows as a difference.
    if os.path.isdir(work):
        shutil.rmtree(work)
    copy = os.path.join(work, "another", "checkout")
    copy_sources(source, copy)
    build = os.path.join(work, "build-elsewhere")
    toolchain = os.path.join(copy, "cmake", "mingw-i686.cmake")
    jobs = str(os.cpu_count() or 2)
    for command in (["cmake", "-S", copy, "-B", build, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain],
                    ["cmake", "--build", build, "--target", "Trevelyx", "-j" + jobs]):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stdout[-4000:] + done.stderr[-4000:])
            print("FAIL the second build did not succeed: %s" % " ".join(command))
            return 1

    with open(release, "rb") as f:
        first = f.read()
    with open(os.path.join(build, "Trevelyx.exe"), "rb") as f:
        second = f.read()
    print("first build:  %s, %d bytes" % (release, len(first)))
    print("second build: %s, %d bytes" % (os.path.join(build, "Trevelyx.exe"), len(second)))
    if first == second:
        print("ok   the two builds are the same, byte for byte")
        return 0
    differing = [i for i in range(min(len(first), len(second))) if first[i] != second[i]]
    if len(first) != len(second):
        print("FAIL the two builds differ in size")
    for offset in differing[:8]:
        print("FAIL byte 0x%X differs: 0x%02X, 0x%02X%s"
              % (offset, first[offset], second[offset], pe_field_at(first, offset)))
    print("FAIL %d differing bytes in all" % len(differing))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
