#!/usr/bin/env python3
"""resources.py VERSION FILE...: each Windows program named (vxi.exe,
vxc.exe, vxlk.exe, bat2vx.exe, vxrun10.lib: the Windows build's, or the
runtime module the Linux build makes beside its own) carries, in
the resource section of its PE file, a manifest (long path aware, UTF-8 as the
process code page, Windows 10 and 11, no elevation) and a version resource
(product, version, description, file name), and no symbols (the files a user
downloads are stripped). A small reader of the PE format: the file header,
sections, the resource directory, the version block's tree."""
import os
import struct
import sys

RT_VERSION, RT_MANIFEST = 16, 24
DESCRIPTIONS = {
    "vxi.exe": "Vorlix PL interpreter",
    "vxc.exe": "Vorlix PL compiler",
    "vxlk.exe": "Vorlix PL linker",
    "bat2vx.exe": "Vorlix PL batch file converter",
    "vxrun10.lib": "Vorlix PL runtime module: a program made by the Vorlix PL tool chain",
}


def symbol_count(data):
    """The number of COFF symbols the PE file carries (0 when stripped)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 4 + 12)[0]


def resources(data):
    """{(type, id): bytes} of the resource section of a PE file."""
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size
    spans = []
    for i in range(sections):
        _, virtual_size, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        spans.append((rva, max(virtual_size, raw_size), raw))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} in no section")

    if resource_rva == 0:
        return {}
    base = offset(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, types in entries(0):
        for ident, names in entries(types & 0x7FFFFFFF):
            for _, languages in entries(names & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + (languages & 0x7FFFFFFF))
                found[(kind, ident)] = data[offset(rva):offset(rva) + size]
    return found


def version_strings(block):
    """The strings of a version resource and its file version, from the
    tree of blocks: length, value length, type, key, value, children."""
    strings = {}

    def node(at, path):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end_key = at + 6
        while block[end_key:end_key + 2] != b"\0\0":
            end_key += 2
        key = block[at + 6:end_key].decode("utf-16-le")
        value = (end_key + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        if kind == 1 and len(path) == 2 and path[0] == "StringFileInfo":
            strings[key] = block[value:value + value_size].decode("utf-16-le").rstrip("\0")
        if key == "VS_VERSION_INFO":
            signature, _, ms, ls = struct.unpack_from("<IIII", block, value)
            if signature != 0xFEEF04BD:
                raise ValueError("no fixed file information")
            strings["(file version)"] = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
        child = (value + value_size + 3) & ~3
        while child < at + length:
            child_length = struct.unpack_from("<H", block, child)[0]
            if child_length == 0:
                break
            node(child, path + [key] if key != "VS_VERSION_INFO" else path)
            child = (child + child_length + 3) & ~3

    node(0, [])
    return strings


def check(path, description, version):
    problems = []
    try:
        with open(path, "rb") as f:
            data = f.read()
        found = resources(data)
    except (OSError, ValueError, struct.error) as error:
        return [f"cannot read its resources: {error}"]
    if symbol_count(data):
        problems.append(f"not stripped: {symbol_count(data)} symbols")
    manifest = found.get((RT_MANIFEST, 1), b"").decode("utf-8", "replace")
    if not manifest:
        problems.append("no manifest (RT_MANIFEST 1)")
    for wanted in ("<longPathAware", ">true</longPathAware>", ">UTF-8</activeCodePage>",
                   "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", 'level="asInvoker"'):
        if manifest and wanted not in manifest:
            problems.append(f"the manifest lacks {wanted}")
    block = found.get((RT_VERSION, 1))
    if not block:
        return problems + ["no version resource (RT_VERSION 1)"]
    strings = version_strings(block)
    expected = {"ProductName": "Vorlix PL", "ProductVersion": version, "FileVersion": version,
                "FileDescription": description, "OriginalFilename": os.path.basename(path),
                "(file version)": version + ".0"}
    for key, value in expected.items():
        if strings.get(key) != value:
            problems.append(f"version resource: {key} is {strings.get(key)!r}, not {value!r}")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    version, files = sys.argv[1], sys.argv[2:]
    failed = 0
    for path in files:
        name = os.path.basename(path)
        if name not in DESCRIPTIONS:
            sys.exit(f"resources.py: {path}: not a program of the tool chain")
        problems = check(path, DESCRIPTIONS[name], version)
        for problem in problems:
            print(f"FAIL {path}: {problem}")
        if not problems:
            print(f"ok {path}: manifest, version {version}, no symbols")
        failed |= bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
