#!/usr/bin/env python3
"""Checks the release Trevelyx.exe as a Windows user would get it, by reading the PE file itself.

    check_release.py [--skip-if-missing] path/to/Trevelyx.exe
    check_release.py [--skip-if-missing] --rebuild SOURCE_DIR WORK_DIR path/to/Trevelyx.exe

Prints one line per check and exits 1 when any fails (2 when the file is not a PE image at all).
With --skip-if-missing, a missing file exits 77, which ctest reports as skipped: the 64-bit test
build may be configured without the 32-bit release having been built.

With --rebuild, it checks instead that the same commit gives the same file wherever it is checked
out and built: it builds the release once more from a copy of SOURCE_DIR at another path (the
files git lists there, tracked and new ones it does not ignore, as they are in the working tree,
so that the copy is what the release was made from) and compares the two byte for byte. WORK_DIR
is emptied first and kept afterwards, so that a differing file can be looked at.
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

SKIP = 77

# What a tray utility may weigh: the statically linked C++ runtime is most of it (BENCHMARKS.md).
MAX_RELEASE_BYTES = 420000

IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
PE32PLUS_MAGIC = 0x20B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

DIR_IMPORT = 1
DIR_RESOURCE = 2
DIR_DELAY_IMPORT = 13

# DLLs every Windows installation has; anything else would have to ship in the zip.
SYSTEM_DLLS = {
    "kernel32", "user32", "gdi32", "shell32", "comctl32", "advapi32", "msvcrt", "ole32",
    "oleaut32", "uxtheme", "msimg32", "version", "shlwapi", "comdlg32", "ws2_32", "ntdll", "imm32",
    "dwmapi",  # Windows Vista and later, every system the program runs on
}
MINGW_RUNTIME_PREFIXES = ("libstdc++", "libgcc", "libwinpthread")

EXPECTED_VERSION = (1, 0, 0, 0)
EXPECTED_STRINGS = {
    "FileDescription": "A Mouse cursor enhancement utility",
    "ProductName": "Trevelyx 1.0",
}


class BadImage(Exception):
    pass


class PeImage:
    """The parts of a PE file the checks need: headers, sections, data directories."""

    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise BadImage("no MZ header")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise BadImage("no PE signature at 0x%X" % pe_offset)
        coff = pe_offset + 4
        (self.machine, section_count, self.time_stamp, self.symbol_table, self.symbol_count,
         optional_size, _) = self.unpack("<HHIIIHH", coff)
        optional = coff + 20
        (self.magic,) = self.unpack("<H", optional)
        if self.magic == PE32_MAGIC:
            directories_at = optional + 96
        elif self.magic == PE32PLUS_MAGIC:
            directories_at = optional + 112
        else:
            raise BadImage("unknown optional header magic 0x%X" % self.magic)
        # Subsystem sits at the same offset in both layouts.
        (self.subsystem,) = self.unpack("<H", optional + 68)
        (directory_count,) = self.unpack("<I", directories_at - 4)
        self.directories = [self.unpack("<II", directories_at + 8 * i)
                            for i in range(min(directory_count, 16))]
        self.sections = []
        first_section = optional + optional_size
        for i in range(section_count):
            name, vsize, vaddr, raw_size, raw_ptr = self.unpack("<8sIIII", first_section + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"),
                                  vaddr, max(vsize, raw_size), raw_ptr, raw_size))

    def unpack(self, fmt, offset):
        size = struct.calcsize(fmt)
        if offset < 0 or offset + size > len(self.data):
            raise BadImage("read of %d bytes at 0x%X past the end of the file" % (size, offset))
        return struct.unpack_from(fmt, self.data, offset)

    def offset_of(self, rva):
        for _, vaddr, vsize, raw_ptr, raw_size in self.sections:
            if vaddr <= rva < vaddr + vsize:
                if rva - vaddr >= raw_size:
                    raise BadImage("RVA 0x%X lies in uninitialised data" % rva)
                return raw_ptr + (rva - vaddr)
        raise BadImage("RVA 0x%X is in no section" % rva)

    def bytes_at(self, rva, size):
        start = self.offset_of(rva)
        if start + size > len(self.data):
            raise BadImage("%d bytes at RVA 0x%X run past the end of the file" % (size, rva))
        return self.data[start:start + size]

    def ascii_at(self, rva):
        start = self.offset_of(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise BadImage("unterminated string at RVA 0x%X" % rva)
        return self.data[start:end].decode("ascii", "replace")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)


def imported_dlls(pe):
    """Names of every DLL the image loads, at start-up or delay-loaded."""
    names = []
    rva, size = pe.directory(DIR_IMPORT)
    if rva and size:
        at = pe.offset_of(rva)
        while True:
            lookup, _, _, name_rva, thunks = pe.unpack("<IIIII", at)
            if not (lookup or name_rva or thunks):
                break
            names.append(pe.ascii_at(name_rva))
            at += 20
    rva, size = pe.directory(DIR_DELAY_IMPORT)
    if rva and size:
        at = pe.offset_of(rva)
        while True:
            attributes, name_rva = pe.unpack("<II", at)
            if not (attributes or name_rva):
                break
            if not attributes & 1:
                raise BadImage("delay-import descriptor with virtual addresses")
            names.append(pe.ascii_at(name_rva) + " (delay-loaded)")
            at += 32
    return names


def is_system_dll(name):
    base = name.split(" ")[0].lower()
    if base.endswith(".dll"):
        base = base[:-4]
    return base in SYSTEM_DLLS or base.startswith("api-ms-win-")


def resources(pe):
    """{type: {name: [data bytes per language]}} from the resource tree (ids as ints, names as str)."""
    rva, size = pe.directory(DIR_RESOURCE)
    if not (rva and size):
        return {}
    root = pe.offset_of(rva)

    def entries(offset):
        _, _, _, _, named, ids = pe.unpack("<IIHHHH", root + offset)
        for i in range(named + ids):
            name, target = pe.unpack("<II", root + offset + 16 + 8 * i)
            if name & 0x80000000:
                (length,) = pe.unpack("<H", root + (name & 0x7FFFFFFF))
                start = root + (name & 0x7FFFFFFF) + 2
                key = pe.data[start:start + 2 * length].decode("utf-16-le", "replace")
            else:
                key = name
            yield key, target

    def subdirectory(target):
        if not target & 0x80000000:
            raise BadImage("resource leaf where a directory belongs")
        return target & 0x7FFFFFFF

    tree = {}
    for rtype, type_target in entries(0):
        names = tree.setdefault(rtype, {})
        for rname, name_target in entries(subdirectory(type_target)):
            blobs = names.setdefault(rname, [])
            for _, leaf in entries(subdirectory(name_target)):
                if leaf & 0x80000000:
                    raise BadImage("resource directory where a leaf belongs")
                data_rva, data_size, _, _ = pe.unpack("<IIII", root + leaf)
                blobs.append(pe.bytes_at(data_rva, data_size))
    return tree


def version_nodes(blob, offset=0, end=None):
    """Walks a VS_VERSIONINFO block: yields (key, value bytes, is_text, children) per node."""
    end = len(blob) if end is None else end
    while offset + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", blob, offset)
        if length == 0:
            break
        node_end = min(offset + length, end)
        key_end = offset + 6
        while key_end + 1 < node_end and blob[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = blob[offset + 6:key_end].decode("utf-16-le", "replace")
        value_at = (key_end + 2 + 3) & ~3
        if value_type == 1:
            # Text: some compilers count wValueLength in characters, some in bytes; the text
            # runs to its terminating NUL either way.
            value_size = min(2 * value_length, node_end - value_at)
        else:
            value_size = value_length
        value = blob[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        children = list(version_nodes(blob, children_at, node_end)) if children_at < node_end else []
        yield key, value, value_type == 1, children
        offset = (offset + length + 3) & ~3


def text_of(value):
    text = value.decode("utf-16-le", "replace")
    return text.split("\0", 1)[0]


def local(tag):
    return tag.rsplit("}", 1)[-1]


class Checker:
    def __init__(self):
        self.failures = 0

    def check(self, name, run):
        try:
            detail = run()
        except (CheckFailed, BadImage) as e:
            self.failures += 1
            print("FAIL %s: %s" % (name, e))
        except (struct.error, ValueError, IndexError) as e:
            self.failures += 1
            print("FAIL %s: malformed data (%s)" % (name, e))
        else:
            print("ok   %s: %s" % (name, detail))


class CheckFailed(Exception):
    pass


def require(condition, message):
    if not condition:
        raise CheckFailed(message)


def single_resource(tree, rtype, type_name):
    require(rtype in tree and tree[rtype], "no %s resource" % type_name)
    return tree[rtype]


def check_pe32(pe):
    require(pe.magic == PE32_MAGIC,
            "optional header magic 0x%X, want 0x%X (PE32, a 32-bit image)" % (pe.magic, PE32_MAGIC))
    require(pe.machine == IMAGE_FILE_MACHINE_I386,
            "machine 0x%X, want 0x%X (i386)" % (pe.machine, IMAGE_FILE_MACHINE_I386))
    return "PE32, machine i386"


def check_sections(pe):
    cut = [name for name, _, _, raw_ptr, raw_size in pe.sections
           if raw_ptr + raw_size > len(pe.data)]
    require(not cut, "the file ends inside section(s) %s: truncated" % ", ".join(cut))
    return "%d bytes, all section data present" % len(pe.data)


def check_size(pe):
    require(len(pe.data) <= MAX_RELEASE_BYTES,
            "%d bytes, more than the %d a release may have" % (len(pe.data), MAX_RELEASE_BYTES))
    return "%d bytes, at most %d" % (len(pe.data), MAX_RELEASE_BYTES)


def check_stripped(pe):
    require(pe.symbol_table == 0 and pe.symbol_count == 0,
            "a symbol table of %d entries is still in the file" % pe.symbol_count)
    debug = [name for name, _, _, _, _ in pe.sections if name.startswith((".debug", "/"))]
    require(not debug, "debugging section(s) %s are still in the file" % ", ".join(debug))
    return "no symbol table, no debugging sections"


def check_no_time_stamp(pe):
    # A build's time in the image would make every build of the same commit differ; the linker
    # writes none (--no-insert-timestamp), and neither does the resource compiler.
    require(pe.time_stamp == 0,
            "the PE header carries the time stamp 0x%08X (%s UTC): two builds of one commit differ"
            % (pe.time_stamp, time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(pe.time_stamp))))
    rva, size = pe.directory(DIR_RESOURCE)
    if rva and size:
        (resource_stamp,) = pe.unpack("<I", pe.offset_of(rva) + 4)
        require(resource_stamp == 0,
                "the resource directory carries the time stamp 0x%08X" % resource_stamp)
    return "no time stamp in the PE header or the resources"


def check_gui(pe):
    require(pe.subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI,
            "subsystem %d, want %d (Windows GUI: no console window)"
            % (pe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI))
    return "subsystem Windows GUI"


def check_imports(pe):
    names = imported_dlls(pe)
    require(names, "no imported DLLs found (an import table was expected)")
    runtime = [n for n in names if n.lower().startswith(MINGW_RUNTIME_PREFIXES)]
    require(not runtime, "needs the MinGW runtime DLLs %s, which Windows does not ship"
            % ", ".join(runtime))
    foreign = [n for n in names if not is_system_dll(n)]
    require(not foreign, "imports DLLs Windows does not ship: %s" % ", ".join(foreign))
    return "only system DLLs: %s" % ", ".join(names)


def check_version(tree):
    blobs = single_resource(tree, RT_VERSION, "RT_VERSION")
    require(1 in blobs, "RT_VERSION has no id 1 (VS_VERSION_INFO)")
    nodes = list(version_nodes(blobs[1][0]))
    require(nodes and nodes[0][0] == "VS_VERSION_INFO",
            "the version resource does not start with VS_VERSION_INFO")
    _, fixed, _, children = nodes[0]
    require(len(fixed) >= 52, "VS_FIXEDFILEINFO missing or short (%d bytes)" % len(fixed))
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    require(signature == 0xFEEF04BD, "VS_FIXEDFILEINFO signature 0x%X" % signature)

    def dotted(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    file_version = dotted(file_ms, file_ls)
    product_version = dotted(product_ms, product_ls)
    want = ".".join(map(str, EXPECTED_VERSION))
    require(file_version == EXPECTED_VERSION,
            "FileVersion %s, want %s" % (".".join(map(str, file_version)), want))
    require(product_version == EXPECTED_VERSION,
            "ProductVersion %s, want %s" % (".".join(map(str, product_version)), want))

    strings = {}
    for key, _, _, tables in children:
        if key != "StringFileInfo":
            continue
        for _, _, _, values in tables:
            for name, value, _, _ in values:
                strings.setdefault(name, text_of(value))
    require(strings, "no StringFileInfo strings")
    for name, expected in EXPECTED_STRINGS.items():
        require(strings.get(name) == expected,
                "%s is %r, want %r" % (name, strings.get(name), expected))
    return "FileVersion/ProductVersion %s; %s" % (
        want, "; ".join('%s "%s"' % (k, strings[k]) for k in EXPECTED_STRINGS))


def check_icon(tree):
    groups = single_resource(tree, RT_GROUP_ICON, "RT_GROUP_ICON")
    icons = single_resource(tree, RT_ICON, "RT_ICON")
    seen = []
    for group_name, blobs in groups.items():
        group = blobs[0]
        require(len(group) >= 6, "RT_GROUP_ICON %s is truncated" % group_name)
        _, kind, count = struct.unpack_from("<HHH", group)
        require(kind == 1, "RT_GROUP_ICON %s has type %d, want 1 (icon)" % (group_name, kind))
        for i in range(count):
            require(len(group) >= 6 + 14 * (i + 1), "RT_GROUP_ICON %s is truncated" % group_name)
            width, height, _, _, _, bits, _, icon_id = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * i)
            width, height = width or 256, height or 256
            seen.append("%dx%d %d-bit" % (width, height, bits))
            if (width, height, bits) != (48, 48, 32):
                continue
            require(icon_id in icons, "RT_GROUP_ICON %s names RT_ICON %d, which is missing"
                    % (group_name, icon_id))
            image = icons[icon_id][0]
            if image.startswith(b"\x89PNG"):
                require(len(image) >= 24, "RT_ICON %d is a truncated PNG" % icon_id)
                w, h = struct.unpack_from(">II", image, 16)
                require((w, h) == (48, 48), "RT_ICON %d is a %dx%d PNG" % (icon_id, w, h))
            else:
                require(len(image) >= 40, "RT_ICON %d is truncated" % icon_id)
                size, w, h, _, bpp = struct.unpack_from("<IiiHH", image)
                require(size >= 40 and (w, h, bpp) == (48, 96, 32),
                        "RT_ICON %d is a %dx%d %d-bit DIB, want 48x48 (height 96) 32-bit"
                        % (icon_id, w, h, bpp))
            return "group %s holds a 48x48 32-bit image (RT_ICON %d)" % (group_name, icon_id)
    raise CheckFailed("no 48x48 32-bit icon; the icon groups hold: %s"
                      % (", ".join(seen) or "nothing"))


def check_manifest(tree):
    manifests = single_resource(tree, RT_MANIFEST, "RT_MANIFEST")
    require(1 in manifests, "RT_MANIFEST has no id 1 (the one Windows reads for a process)")
    try:
        root = ET.fromstring(manifests[1][0])
    except ET.ParseError as e:
        raise CheckFailed("the manifest is not well-formed XML: %s" % e)

    def attr(element, name):
        for key, value in element.attrib.items():
            if local(key) == name:
                return value
        return None

    common_controls = [
        e for d in root.iter() if local(d.tag) == "dependentAssembly"
        for e in d if local(e.tag) == "assemblyIdentity"
        and attr(e, "name") == "Microsoft.Windows.Common-Controls"]
    require(common_controls, "no dependency on Microsoft.Windows.Common-Controls")
    versions = [attr(e, "version") for e in common_controls]
    require("6.0.0.0" in versions,
            "Common-Controls dependency asks for version %s, want 6.0.0.0" % ", ".join(map(str, versions)))

    levels = [e for e in root.iter() if local(e.tag) == "requestedExecutionLevel"]
    require(len(levels) == 1, "%d requestedExecutionLevel elements, want 1" % len(levels))
    level, ui_access = attr(levels[0], "level"), attr(levels[0], "uiAccess")
    require(level == "asInvoker", "requestedExecutionLevel level=%r, want 'asInvoker'" % level)
    require(ui_access is not None and ui_access.lower() == "false",
            "requestedExecutionLevel uiAccess=%r, want 'false'" % ui_access)

    # Per-monitor aware from Windows 10 1703 on (PerMonitorV2), Windows 10 before it (PerMonitor)
    # and Windows 8.1 ("/pm"); Windows 7 and 8 read only "true": system aware.
    def setting(name):
        found = [(e.text or "").strip() for e in root.iter() if local(e.tag) == name]
        require(len(found) == 1, "%d %s elements, want 1" % (len(found), name))
        return found[0]
    dpi_aware = setting("dpiAware")
    require(dpi_aware.lower() == "true/pm", "dpiAware is %r, want 'true/pm'" % dpi_aware)
    awareness = [v.strip().lower() for v in setting("dpiAwareness").split(",")]
    require(awareness == ["permonitorv2", "permonitor"],
            "dpiAwareness is %r, want 'PerMonitorV2, PerMonitor'" % ", ".join(awareness))
    return ("Common-Controls 6.0.0.0; requestedExecutionLevel asInvoker, uiAccess false; "
            "dpiAware true/pm, dpiAwareness PerMonitorV2, PerMonitor")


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


def check_rebuild(source, release, first, work):
    """Builds the release again from a copy of the sources at another path and compares it with
    `first`, the release's bytes; 0 when the two are the same."""
    # Another path than the first build's, and of another length, so that a path written into the
    # file shows as a difference.
    if os.path.isdir(work):
        shutil.rmtree(work)
    copy = os.path.join(work, "another", "checkout")
    copy_sources(source, copy)
    build = os.path.join(work, "build-elsewhere")
    toolchain = os.path.join(copy, "cmake", "mingw-i686.cmake")
    # A few jobs only: the suite runs beside it, and waits on the screen, not on this.
    jobs = str(min(4, os.cpu_count() or 2))
    for command in (["cmake", "-S", copy, "-B", build, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain],
                    ["cmake", "--build", build, "--target", "Trevelyx", "-j" + jobs]):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stdout[-4000:] + done.stderr[-4000:])
            print("FAIL the second build did not succeed: %s" % " ".join(command))
            return 1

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
    print("FAIL %d differing bytes in all (a release built before the sources last changed differs"
          " too: build it again, scripts/build.sh)" % len(differing))
    return 1


def main(argv):
    args = argv[1:]
    skip_if_missing = "--skip-if-missing" in args
    args = [a for a in args if a != "--skip-if-missing"]
    rebuild = args[:1] == ["--rebuild"]
    if rebuild:
        args = args[1:]
    if len(args) != (3 if rebuild else 1):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = args[-1]
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        if skip_if_missing:
            print("SKIP %s does not exist: build the 32-bit release first" % path)
            return SKIP
        print("FAIL %s does not exist" % path)
        return 2
    if rebuild:
        return check_rebuild(os.path.abspath(args[0]), os.path.abspath(path), data, os.path.abspath(args[1]))
    print("checking %s" % path)
    try:
        pe = PeImage(data)
    except (BadImage, struct.error) as e:
        print("FAIL not a PE image: %s" % e)
        return 2

    checker = Checker()
    checker.check("PE32 i386", lambda: check_pe32(pe))
    checker.check("complete file", lambda: check_sections(pe))
    checker.check("size", lambda: check_size(pe))
    checker.check("stripped", lambda: check_stripped(pe))
    checker.check("no time stamp", lambda: check_no_time_stamp(pe))
    checker.check("GUI subsystem", lambda: check_gui(pe))
    checker.check("imports", lambda: check_imports(pe))
    tree = {}
    try:
        tree = resources(pe)
    except (BadImage, struct.error, ValueError, IndexError) as e:
        checker.failures += 1
        print("FAIL resources: %s" % e)
    checker.check("version record", lambda: check_version(tree))
    checker.check("icon", lambda: check_icon(tree))
    checker.check("manifest", lambda: check_manifest(tree))
    if checker.failures:
        print("%s: %d check(s) failed" % (path, checker.failures))
        return 1
    print("%s: all checks passed" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
