#!/usr/bin/env python3
"""Facts read from the headers and import tables of Windows executables (through pefile), for
the tests that would otherwise parse what `file` or objdump print of them.

  pe_facts.py kind EXE                    its format, subsystem and processor: "PE32+ GUI x86-64"
  pe_facts.py imports EXE...              one line per import: "EXE DLL FUNCTION" (DLL in lower
                                          case, as Windows finds DLLs whatever the case; an
                                          import by ordinal as "#N")
  pe_facts.py check-imports ALLOWED EXE...  fails, naming them, on imports that the list ALLOWED
                                          (lines "DLL FUNCTION", # comments) leaves out
"""
import os
import sys

import pefile

FORMATS = {pefile.OPTIONAL_HEADER_MAGIC_PE: "PE32", pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS: "PE32+"}
SUBSYSTEMS = {
    pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]: "GUI",
    pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]: "console",
}
MACHINES = {
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]: "x86-64",
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]: "i386",
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_ARM64"]: "arm64",
}


def load(path, directories):
    executable = pefile.PE(path, fast_load=True)
    executable.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY[name] for name in directories])
    return executable


def kind(path):
    executable = load(path, [])
    header = executable.OPTIONAL_HEADER
    return " ".join([
        FORMATS.get(header.Magic, f"magic {header.Magic:#x}"),
        SUBSYSTEMS.get(header.Subsystem, f"subsystem {header.Subsystem}"),
        MACHINES.get(executable.FILE_HEADER.Machine, f"machine {executable.FILE_HEADER.Machine:#x}"),
    ])


def imports(path):
    """(DLL, function) for every entry of the import table and of the delay-load table."""
    executable = load(path, ["IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"])
    found = []
    for table in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for dll in getattr(executable, table, []):
            name = dll.dll.decode("ascii").lower()
            for entry in dll.imports:
                function = entry.name.decode("ascii") if entry.name else f"#{entry.ordinal}"
                found.append((name, function))
    return found


def allowed_imports(path):
    allowed = set()
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            fields = line.split("#", 1)[0].split()
            if len(fields) == 2:
                allowed.add((fields[0].lower(), fields[1]))
            elif fields:
                raise SystemExit(f"{path}: not a line \"DLL FUNCTION\": {line.rstrip()}")
    return allowed


def check_imports(allowed_path, paths):
    allowed = allowed_imports(allowed_path)
    refused = []
    for path in paths:
        found = imports(path)
        if not found:
            raise SystemExit(f"No imports in {path}")
        print(f"{os.path.basename(path)}: {len(found)} imports")
        refused += [f"{os.path.basename(path)}: {dll} {function}" for dll, function in found
                    if (dll, function) not in allowed]
    if refused:
        raise SystemExit("Imports that the list of allowed imports leaves out:\n  " +
                         "\n  ".join(refused))


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "kind":
        print(kind(arguments[1]))
    elif len(arguments) >= 2 and arguments[0] == "imports":
        for path in arguments[1:]:
            for dll, function in imports(path):
                print(os.path.basename(path), dll, function)
    elif len(arguments) >= 3 and arguments[0] == "check-imports":
        check_imports(arguments[1], arguments[2:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
