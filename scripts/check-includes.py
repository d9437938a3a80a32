#!/usr/bin/env python3
"""Checks that sources and headers compile on their own: each includes what it uses.

A unity build compiles a batch of sources as one unit, and a precompiled header is seen by every source of its
target, so a source that forgot an include still compiles there when a batch mate or the precompiled header
brings the declaration; the default build (no batches) then stops. This check takes the compile commands of a
configured and built tree (its compile_commands.json; the build has made the moc and uic headers the sources
include) and compiles with -fsyntax-only, without the precompiled header and without the sanitizers:

- a .cpp of the repository that the tree compiles, on its own, with the flags of its target (a source inside
  a unity batch takes the batch's flags);
- a .h, as a unit that includes only it, with the flags of a source of its folder. A header whose .cpp
  includes it first is checked by compiling that .cpp.

Which files (one of):
  --all          every source and header: the whole tree (about an hour of processor time).
  --since REV    the files that differ between REV and the working tree, and the files those changes can
                 break (below).
  FILE ...       these files (paths from the repository root).
  (none)         --since the best commit listed in scripts/check-includes.base, the commits whose whole
                 tree is known to pass (the listed ancestor of HEAD with the fewest changed files; none of
                 them in the history: --all).
A change can break a file it does not touch only by taking a declaration away from a header the file
includes. So besides the changed sources and headers (and the sources that include the header of a changed
.ui layout), --since checks every file that includes, directly or through others, a changed header that lost
an include line, and every such file that mentions a name the changed header lost (a name in the old text
that is no longer in the new, or one the header now only forward-declares). Everything else compiles on
its own as it did at REV.

--record (with the default or --since) appends HEAD to scripts/check-includes.base when the check passed and
the working tree has no change to a source or header: that commit's whole tree then passes (the base
passed, and every file a change since could break was checked). Commit the file to make later checks short.

Warnings are left to the build; a file that does not compile is named ("FAILED platform/UqvFoo.cpp") with
the compiler's first lines. Exits 1 when one does not compile, 2 when the tree is not configured.

Usage: scripts/check-includes.py [--build DIR] [--jobs N] [--all | --since REV | FILE ...] [--record] [--list]
  --build DIR  the configured and built tree (default: build/test)
  --jobs N     compiles at once (default: VEXO_JOBS, else the number of cores)
  --list       only name the files that would be checked, and why
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BASE_FILE = os.path.join(ROOT, "scripts", "check-includes.base")
# Folders that hold no source of the program's trees.
SKIPPED_DIRS = {"build", "Testing"}
QUOTE_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"][^>"]+[>"]', re.M)
FIRST_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
FORWARD_DECLARATION = re.compile(r"^\s*(?:class|struct|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)\s*;", re.M)
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# What a header can declare for its includers: types, namespaces, aliases, macros, functions, constants and
# enumerators (a line of its own, "eName," or "eName = 3,").
DECLARED = [
    re.compile(r"\b(?:class|struct|union|enum(?:\s+class)?|namespace)\s+(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)"),
    re.compile(r"\busing\s+([A-Za-z_]\w*)\s*="),
    re.compile(r"\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;"),
    re.compile(r"#\s*define\s+([A-Za-z_]\w*)"),
    re.compile(r"\b([A-Za-z_]\w*)\s*\("),
    re.compile(r"\b(?:constexpr|const|extern|static|inline)\b[^;=({]*?\b([A-Za-z_]\w*)\s*(?:=|\{|;|\[)"),
    re.compile(r"^\s*([A-Za-z_]\w*)\s*(?:=[^,;]*)?,?\s*$", re.M),
]
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# The flags that only concern what the compile writes or instruments: dropped, -fsyntax-only writes nothing.
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize", "-g", "-O", "-Winvalid-pch", "-fno-omit-frame-pointer")
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED_ALONE = {"-c", "-MD", "-MMD"}
SOURCES = (".cpp", ".c")


def plural(n, word):
    return f"{n} {word}" if n == 1 else f"{n} {word}s"


def rel(path):
    return os.path.relpath(path, ROOT)


def repo_file(path):
    """True for a file of the repository itself (not one the build generated)."""
    r = rel(path)
    parts = r.split(os.sep)
    return not r.startswith("..") and parts[0] not in SKIPPED_DIRS and not any(p.startswith(".") for p in parts)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def git(*args, check=True):
    p = subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True)
    if check and p.returncode != 0:
        raise RuntimeError(f"git {' '.join(args)}: {p.stderr.strip()}")
    return p


# --- the compile commands -------------------------------------------------------------------------------------

def syntax_only(args):
    """The compile command's arguments, without output, dependency files, sanitizers or precompiled header."""
    out = []
    skip = False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in DROPPED_WITH_VALUE:
            skip = True
            continue
        if a in DROPPED_ALONE or a.startswith(DROPPED_PREFIXES):
            continue
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if a.startswith("-include") and "cmake_pch" in a:
            continue
        out.append(a)
    return out


def load_commands(build):
    """Maps each repository source the tree compiles to (directory, compiler arguments without the file)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for e in entries:
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        src = os.path.normpath(os.path.join(e["directory"], e["file"]))
        base = [a for a in syntax_only(args) if os.path.normpath(os.path.join(e["directory"], a)) != src]
        if base and os.path.basename(base[0]) in ("ccache", "sccache"):
            base = base[1:]
        if "/Unity/unity_" in src:
            # A batch of the unity build (unity_0_cxx.cxx): its sources take its flags.
            for m in QUOTE_INCLUDE.findall(read(src)):
                m = os.path.normpath(os.path.join(os.path.dirname(src), m))
                if repo_file(m) and m.endswith(SOURCES):
                    commands.setdefault(m, (e["directory"], base))
        elif repo_file(src) and src.endswith(SOURCES):
            commands.setdefault(src, (e["directory"], base))
    return commands


# --- the repository's files and who includes whom ------------------------------------------------------------

def repo_files():
    found = []
    for dirpath, dirnames, filenames in os.walk(ROOT):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED_DIRS and not d.startswith("."))
        found += [os.path.join(dirpath, f) for f in sorted(filenames) if f.endswith((".h",) + SOURCES)]
    return found


def resolve(includer, name, known):
    """The repository file an #include "name" of includer opens (its folder first, then the root), if any."""
    for cand in (os.path.join(os.path.dirname(includer), name), os.path.join(ROOT, name)):
        cand = os.path.normpath(cand)
        if cand in known:
            return cand
    return None


def includers(files):
    """Maps each header (and generated ui_ header) to the files that include it directly."""
    known = set(files)
    by_header = {}
    for f in files:
        for name in QUOTE_INCLUDE.findall(read(f)):
            target = resolve(f, name, known)
            if target is None and os.path.basename(name).startswith("ui_"):
                target = os.path.normpath(os.path.join(ROOT, name))
            if target is not None:
                by_header.setdefault(target, set()).add(f)
    return by_header


def dependents(header, by_header):
    """Every file that includes header, directly or through other headers."""
    seen = set()
    todo = [header]
    while todo:
        for f in by_header.get(todo.pop(), ()):
            if f not in seen:
                seen.add(f)
                todo.append(f)
    return seen


def names(text):
    return set(IDENTIFIER.findall(COMMENT.sub(" ", text)))


def declared(text):
    text = COMMENT.sub(" ", text)
    return {n for pattern in DECLARED for n in pattern.findall(text)}


def lost(old, new):
    """(lost an include line, the names the header lost) between two texts of a header."""
    old_includes = {re.sub(r"\s+", "", l) for l in ANY_INCLUDE.findall(COMMENT.sub(" ", old))}
    new_includes = {re.sub(r"\s+", "", l) for l in ANY_INCLUDE.findall(COMMENT.sub(" ", new))}
    gone = declared(old) - names(new)
    now_forward = set(FORWARD_DECLARATION.findall(COMMENT.sub(" ", new))) - set(
        FORWARD_DECLARATION.findall(COMMENT.sub(" ", old)))
    return bool(old_includes - new_includes), gone | now_forward


# --- which files to check --------------------------------------------------------------------------------------

def changed_since(rev):
    """The repository's sources, headers and .ui files that differ between rev and the working tree (new ones
    too)."""
    out = git("diff", "--name-only", "--no-renames", rev, "--").stdout.split("\n")
    out += git("ls-files", "--others", "--exclude-standard").stdout.split("\n")
    return sorted({os.path.join(ROOT, p) for p in out if p.endswith((".h", ".ui") + SOURCES)})


def pick_base():
    """The listed commit, an ancestor of HEAD, with the fewest changed files; None when there is none (or no
    history: a copy that is not a git checkout)."""
    if not os.path.exists(BASE_FILE) or git("rev-parse", "HEAD", check=False).returncode != 0:
        return None
    best = None
    for line in read(BASE_FILE).splitlines():
        rev = line.split("#")[0].strip()
        if not rev:
            continue
        if git("cat-file", "-e", rev + "^{commit}", check=False).returncode != 0:
            continue
        if git("merge-base", "--is-ancestor", rev, "HEAD", check=False).returncode != 0:
            continue
        n = len(git("diff", "--name-only", rev, "--").stdout.split())
        if best is None or n < best[1]:
            best = (rev, n)
    return best[0] if best else None


def affected(rev, files):
    """The files a change since rev can break, each with the reason: {path: why}."""
    by_header = includers(files)
    known = set(files)
    why = {}
    for path in changed_since(rev):
        r = rel(path)
        if path.endswith(".ui"):
            ui_header = os.path.join(os.path.dirname(path), "ui_" + os.path.basename(path)[:-3] + ".h")
            for d in dependents(ui_header, by_header):
                why.setdefault(d, f"includes the layout {r}")
            continue
        if path not in known:
            continue  # deleted: whoever still includes it fails in every build
        why.setdefault(path, "changed")
        if not path.endswith(".h"):
            continue
        old = git("show", f"{rev}:{r}", check=False)
        if old.returncode != 0:
            continue  # new: nothing included it before
        lost_include, lost_names = lost(old.stdout, read(path))
        if not lost_include and not lost_names:
            continue
        for d in sorted(dependents(path, by_header)):
            if lost_include:
                why.setdefault(d, f"includes {r}, which lost an include")
            else:
                hit = sorted(lost_names & names(read(d)))
                if hit:
                    why.setdefault(d, f"includes {r} and uses {', '.join(hit[:3])}, which it lost")
    return why


def checked_through_source(header, commands):
    """The .cpp whose compile checks header on its own: compiled by the tree and including header first."""
    src = os.path.splitext(header)[0] + ".cpp"
    if src not in commands:
        return None
    first = FIRST_INCLUDE.search(COMMENT.sub(" ", read(src)))
    if first and resolve(src, first.group(1), {header}) == header:
        return src
    return None


def header_command(header, commands):
    """The flags for a header alone: a C++ source of its folder, else of the nearest folder above."""
    folder = os.path.dirname(header)
    while len(folder) >= len(ROOT):
        near = sorted(s for s in commands if os.path.dirname(s) == folder and s.endswith(".cpp"))
        if near:
            return commands[near[0]]
        folder = os.path.dirname(folder)
    return None


def check(job):
    name, directory, args, stdin = job
    p = subprocess.run(args, cwd=directory, input=stdin, capture_output=True, text=True)
    return name, p.returncode, p.stderr


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build/test")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("VEXO_JOBS") or os.cpu_count() or 2))
    which = ap.add_mutually_exclusive_group()
    which.add_argument("--all", action="store_true")
    which.add_argument("--since")
    ap.add_argument("--record", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("files", nargs="*")
    opts = ap.parse_args()

    build = os.path.abspath(os.path.join(ROOT, opts.build))
    if not os.path.exists(os.path.join(build, "compile_commands.json")):
        print(f"check-includes: no compile_commands.json in {build}; configure and build the tree first",
              file=sys.stderr)
        return 2
    commands = load_commands(build)
    if not commands:
        print(f"check-includes: {rel(build)} compiles no source of the repository", file=sys.stderr)
        return 2
    files = repo_files()

    rev = None
    if opts.files:
        why = {os.path.normpath(os.path.join(ROOT, f)): "named" for f in opts.files}
        scope = plural(len(why), "named file")
    elif opts.all:
        why = {f: "the whole tree" for f in files}
        scope = "the whole tree"
    else:
        rev = opts.since or pick_base()
        if rev is None:
            why = {f: "the whole tree" for f in files}
            scope = f"the whole tree (no commit of {rel(BASE_FILE)} in the history)"
        else:
            why = affected(rev, files)
            scope = f"the changes since {git('rev-parse', '--short', rev).stdout.strip()}"

    # Each file becomes one compile: a source with its flags; a header through its source, or alone.
    units = {}
    skipped = []
    for path, reason in sorted(why.items()):
        if path.endswith(SOURCES):
            if path in commands:
                units.setdefault(path, (reason, None))
            else:
                skipped.append(path)
        elif path.endswith(".h") and os.path.exists(path):
            src = checked_through_source(path, commands)
            if src is not None:
                units.setdefault(src, (f"{reason} ({rel(path)} first)" if src not in why else why[src], None))
            else:
                units.setdefault(path, (reason, header_command(path, commands)))

    if opts.list:
        for path, (reason, _) in sorted(units.items()):
            print(f"{rel(path)}: {reason}")
        for path in skipped:
            print(f"{rel(path)}: not compiled by {rel(build)}, not checked")
        print(f"check-includes: {scope}: {plural(len(units), 'file')}")
        return 0

    jobs = []
    unplaced = []
    for path, (reason, header_cmd) in sorted(units.items()):
        if path.endswith(SOURCES):
            directory, base = commands[path]
            jobs.append((rel(path), directory, base + ["-w", "-fsyntax-only", path], None))
        elif header_cmd is None:
            unplaced.append(path)
        else:
            directory, base = header_cmd
            jobs.append((rel(path), directory, base + ["-w", "-fsyntax-only", "-x", "c++", "-"],
                         f'#include "{rel(path)}"\n'))

    started = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for name, rc, err in pool.map(check, jobs):
            if rc != 0:
                failed.append(name)
                lines = [l for l in err.splitlines() if l.strip()]
                print(f"FAILED {name}", flush=True)
                print("\n".join("    " + l for l in lines[:12]), flush=True)
    for path in skipped:
        print(f"check-includes: {rel(path)}: not compiled by {rel(build)}, not checked")
    for path in unplaced:
        print(f"check-includes: {rel(path)}: no source in its folder or above gives flags; not checked")
    elapsed = time.monotonic() - started
    print(f"check-includes: {scope}: {plural(len(jobs), 'file')} compiled on their own in {elapsed:.0f} s "
          f"({opts.jobs} at once); {len(failed)} failed", flush=True)
    if failed:
        print("check-includes: each file named above must include what it uses (the build in batches hid it)")
        return 1

    if opts.record:
        dirty = [l for l in git("status", "--porcelain").stdout.splitlines() if l.endswith((".h", ".ui") + SOURCES)]
        if dirty:
            print("check-includes: not recorded: the working tree has changes to sources or headers")
        elif opts.files:
            print("check-includes: not recorded: only named files were checked")
        elif not all(any(rel(s).startswith(d + os.sep) for s in commands) for d in ("tests", "bench")):
            print("check-includes: not recorded: the tree builds no tests or no benchmarks "
                  "(VEXO_BUILD_TESTS=ON VEXO_BUILD_BENCH=ON, as .ci/run builds)")
        else:
            head = git("rev-parse", "HEAD").stdout.strip()
            with open(BASE_FILE, "a", encoding="utf-8") as f:
                f.write(head + "\n")
            print(f"check-includes: recorded {head[:10]} in {rel(BASE_FILE)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
