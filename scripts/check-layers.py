#!/usr/bin/env python3
"""Checks every include of the program's sources against the layers of ARCHITECTURE.md.

A source in a folder may include from its own folder and from the folders its folder may use, directly or
through them; a forms sub-folder (hotel/forms) may use its parent, what its parent may use, the forms of
those, and ui. The domain folders (capture/format, rating, hotel, warehouse) include nothing from ui/ and no
Qt Widgets or Print Support header, although core, which they use, may. Reports every forbidden include
as "file:line: folder may not include ..." and exits 1 when there is one.

Inside one folder library the units (a .h/.cpp pair, by base name) must not include each other in a circle:
a data module sits on top of its records, records below it never include it. The circles that were there
before this check are listed in KNOWN_CIRCLES; a circle that is new or larger than a listed one is a fault.

It also checks that each folder library's CMake dependencies (vexo_folder_library/vexo_add_library DEPENDS and
PRIVATE_DEPENDS, the vexo_* targets among them) are exactly its row: the folders it may use, and for a forms
sub-folder its parent and ui (and, if it likes, the forms libraries of the folders below its parent).

In forms/ and reports/ the data modules' shared data sets (dmtolq->tbzhusudengji, dmConnect->tbuser, ...) are used
only by the units of SHARED_SET_USERS, each with the sets it may use; every other window opens its own query.

A window header (*/forms/*.h, reports/*.h, app/*.h) shows in a window class's public part only the window's
contract: no event handler (...Click, ...Change, WM...), no alias of a control and no query or data set, unless
the comment of a member calls it a seam for tests or says that another window calls it.

Every C and C++ source of the repository (the program, its tests and its benchmarks) is formatted as the
project's .clang-format says: an unformatted one is a fault ("clang-format -i <file>" formats it).

Usage: scripts/check-layers.py [repository root]   (default: the folder above this script)
"""
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# The "may use" column of ARCHITECTURE.md's layout table, one row per library folder.
MAY_USE = {
    "platform": [],
    "ui": ["platform"],
    "core": ["platform", "ui"],
    "capture/format": ["core"],
    "rating": ["core", "capture/format"],
    "capture": ["core", "capture/format", "rating"],
    "hotel": ["core", "rating"],
    "warehouse": ["core"],
    "reports": ["core", "ui", "hotel", "rating", "warehouse"],
    "frontdesk": ["core", "ui", "hotel", "rating", "capture", "reports"],
    "cashier": ["core", "ui", "hotel", "rating", "reports", "warehouse"],
}
DOMAIN = {"capture/format", "rating", "hotel", "warehouse"}
# Sub-folders that belong to their folder's library (not a layer of their own).
PART_OF = {"platform/db": "platform", "ui/html": "ui"}
# Folders outside the layers: the composition root uses everything; tests and benchmarks are not checked.
SKIPPED = ("app", "tests", "bench", "build", "resources", "scripts", "cmake")

QT_INCLUDE_DIRS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6"]
WIDGET_MODULES = ("QtWidgets", "QtPrintSupport")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def widget_headers():
    """The class headers of Qt Widgets and Print Support (QComboBox, QPrinter, ...)."""
    names = set()
    for base in QT_INCLUDE_DIRS:
        for module in WIDGET_MODULES:
            folder = os.path.join(base, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith("Q") and "." not in n)
    if not names:  # no Qt headers installed: the common ones
        names = {"QWidget", "QApplication", "QComboBox", "QListWidget", "QTableView", "QDialog", "QMessageBox",
                 "QLabel", "QLineEdit", "QPushButton", "QMainWindow", "QMenu", "QStyle", "QPrinter"}
    return names


def closure(folder):
    seen = set()
    stack = list(MAY_USE.get(folder, []))
    while stack:
        f = stack.pop()
        if f not in seen:
            seen.add(f)
            stack.extend(MAY_USE.get(f, []))
    return seen


def layer_of(path):
    """The layer folder of a repository-relative path, e.g. hotel/forms, capture/format, platform."""
    parts = path.split("/")
    if len(parts) >= 2 and "/".join(parts[:2]) in PART_OF:
        return PART_OF["/".join(parts[:2])]
    if len(parts) >= 3 and parts[0] == "capture" and parts[1] == "format":
        return "capture/format/forms" if parts[2] == "forms" else "capture/format"
    if len(parts) >= 3 and parts[1] == "forms":
        return parts[0] + "/forms"
    return parts[0]


def allowed_layers(layer):
    if layer.endswith("/forms"):
        parent = layer[: -len("/forms")]
        base = {parent} | closure(parent) | {"ui"} | closure("ui")
        return base | {f + "/forms" for f in base if f in MAY_USE} | {layer}
    allowed = {layer} | closure(layer)
    if layer in DOMAIN:
        allowed.discard("ui")
    return allowed


# Unit circles inside a folder library that were there before the check, each a set of units (paths without
# the extension) that may stay in one circle until it is untangled. A circle must lie within one entry. None
# is left: the connection module of core sits in the middle of its folder, the settings, the connection
# strings and the schema class below it, the account-set, operator, schema-function and upgrade services
# above it.
KNOWN_CIRCLES = []


def unit_circles(units):
    """The strongly connected sets of more than one unit in {unit: set of included units}."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(units.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            circle = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                circle.add(w)
                if w == v:
                    break
            if len(circle) > 1:
                found.append(circle)

    limit = sys.getrecursionlimit()
    sys.setrecursionlimit(max(limit, 10 * len(units) + 100))
    for v in sorted(units):
        if v not in index:
            visit(v)
    sys.setrecursionlimit(limit)
    return found


def one_round(units, circle, start):
    """A path through the circle from the start back to it, for the message."""
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(units.get(v, ())):
            if w == start:
                return paths[v] + [start]
            if w in circle and w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return sorted(circle)


def check_circles(includes):
    """includes: {source path: [(line, included path)]} of the checked sources."""
    units = {}
    for path, targets in includes.items():
        unit = path.rsplit(".", 1)[0]
        layer = layer_of(path)
        edges = units.setdefault(unit, set())
        for _, target in targets:
            other = target.rsplit(".", 1)[0]
            if other != unit and layer_of(target) == layer and target.endswith(".h"):
                edges.add(other)
    for unit in list(units):
        units[unit] = {u for u in units[unit] if u in units}
    faults = []
    for circle in unit_circles(units):
        if any(circle <= set(known) for known in KNOWN_CIRCLES):
            continue
        # Start at a unit that no listed circle holds, when there is one: that is where it grew.
        listed = set().union(*(set(k) for k in KNOWN_CIRCLES if circle & set(k)))
        start = min(circle - listed or circle)
        faults.append(f"{layer_of(start + '.h')}: include circle among its units: "
                      + " -> ".join(one_round(units, circle, start)))
    return faults


LIBRARY_CALL = re.compile(r"vexo_(?:folder|add)_library\(\s*(vexo_\w+)(.*?)\)", re.S)


def target_folder(target):
    """vexo_capture_format -> capture/format, vexo_hotel_forms -> hotel/forms."""
    name = target[len("vexo_"):]
    if name == "capture_format":
        return "capture/format"
    if name.endswith("_forms"):
        return name[: -len("_forms")].replace("_", "/") + "/forms"
    return name.replace("_", "/")


def check_cmake(root):
    faults = []
    for layer in list(MAY_USE) + [f + "/forms" for f in MAY_USE]:
        path = os.path.join(root, layer, "CMakeLists.txt")
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for target, args in LIBRARY_CALL.findall(text):
            if target_folder(target) != layer:
                continue
            deps = {target_folder(t) for t in re.findall(r"\bvexo_\w+", args)}
            if layer.endswith("/forms"):
                expected = {layer[: -len("/forms")], "ui"}
            else:
                # Folders of the row that do not exist yet (the goods store, say) are not asked for.
                expected = {d for d in MAY_USE[layer] if os.path.isfile(os.path.join(root, d, "CMakeLists.txt"))}
            # A forms library may also use the forms libraries of the folders below it (the hotel's grid
            # set-ups in the front desk's windows, say).
            extra = set()
            if layer.endswith("/forms"):
                extra = {f + "/forms" for f in closure(layer[: -len("/forms")])
                         if os.path.isfile(os.path.join(root, f, "forms", "CMakeLists.txt"))}
            if not expected <= deps or deps - expected - extra:
                faults.append(f"{layer}/CMakeLists.txt: {target} depends on {sorted(deps)}, its row says {sorted(expected)}")
    return faults


# --- One refusal, one transaction (ARCHITECTURE.md, "Windows": one shape for the plumbing) ------------------
# A refusal is core's TqvRefusal and the exception EqvRefused that carries it (core/UqvRefusal.h): outside core
# no source declares a type of its own for one, that is a struct or class whose name ends in "Refusal", or an
# exception class (deriving from Exception, an E… class or a standard exception) that carries a control (a
# member called Control, a widget pointer or a refusal) or is a refusal by its name ("…Refused"). Tests are
# not held to this (a table of expected refusals may be called so).
# A transaction above core is TqvTransaction or QvTransaction (core/UdmConnect.h): the connection's own
# BeginTrans, CommitTrans and RollbackTrans are called only in core/ and platform/, which own them, and in the
# tests of those two folders (tests/core/, tests/platform/), which test them; every other source, the
# composition root, the other tests and the benchmarks included, is refused.
PLUMBING_SKIPPED = ("build", "resources", "scripts", "cmake")
TRANSACTION_OWNERS = ("core/", "platform/", "tests/core/", "tests/platform/")
# Sources that may still call the connection's transaction calls themselves, each with the reason.
TRANSACTION_EXCEPTIONS = {}
REFUSAL_TYPE = re.compile(r"\b(?:struct|class)\s+(?:\[\[\w+\]\]\s*)?(\w*Refusal)\b\s*(?!;)")
EXCEPTION_CLASS = re.compile(
    r"\b(?:struct|class)\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+)?((?:std::)?\w+)\s*(?:,[^{]*)?\{")
CONTROL_MEMBER = re.compile(
    r"\bControl\s*[;={]|\bQWidget\s*\*\s*\w+\s*[;={]|QPointer<\s*QWidget\s*>|\b\w*Refusal\s+\w+\s*[;={]")
HAND_MADE_TRANSACTION = re.compile(r"\b(BeginTrans|CommitTrans|RollbackTrans)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def is_exception_base(name):
    return name in ("Exception", "std::exception", "std::runtime_error", "std::logic_error") or bool(
        re.fullmatch(r"E[A-Z]\w*", name))


def class_body(text, open_brace):
    """The text between the brace at open_brace and its partner."""
    depth = 0
    for i in range(open_brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[open_brace + 1:i]
    return text[open_brace + 1:]


def check_plumbing(root):
    faults = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in PLUMBING_SKIPPED and not d.startswith(".")]
            continue
        for name in sorted(filenames):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = rel_dir + "/" + name
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                # Comments go (blanked line by line, so that line numbers stay).
                text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), f.read())

            def line_of(pos):
                return text.count("\n", 0, pos) + 1

            if not rel.startswith(("core/", "tests/")):
                for m in REFUSAL_TYPE.finditer(text):
                    faults.append(f"{rel}:{line_of(m.start())}: a refusal type of its own ({m.group(1)}): "
                                  "use TqvRefusal / EqvRefused of core/UqvRefusal.h")
                for m in EXCEPTION_CLASS.finditer(text):
                    if is_exception_base(m.group(2)) and (m.group(1).endswith("Refused") or CONTROL_MEMBER.search(
                            class_body(text, m.end() - 1))):
                        faults.append(f"{rel}:{line_of(m.start())}: a refusal exception of its own ({m.group(1)}): "
                                      "raise EqvRefused of core/UqvRefusal.h")
            if not rel.startswith(TRANSACTION_OWNERS) and rel not in TRANSACTION_EXCEPTIONS:
                for m in HAND_MADE_TRANSACTION.finditer(text):
                    faults.append(f"{rel}:{line_of(m.start())}: a hand-made transaction ({m.group(1)}) above core: "
                                  "use TqvTransaction or QvTransaction of core/UdmConnect.h")
    return faults


# --- The data modules' shared data sets ------------------------------------------------------------------
# A window owns the queries and data sets it shows; the data modules keep only the data sets that the Parts
# share between windows. In forms/ and reports/ a shared data set of a module (a data-set, query, table,
# stored-procedure or data-source member of the module class, or a member function that hands one out) is
# used only by the units listed here, each with the sets it shares and why.
DATA_MODULES = {  # the module's global pointer: the header that declares its class
    "dmConnect": "core/UdmConnect.h",
    "dmodule": "rating/Udmodule.h",
    "dmtolq": "hotel/Udmtolq.h",
    "dmWareHouse": "warehouse/Udmwarehouse.h",
}
SHARED_SET_USERS = {
    # The registration desk shows the in-house stays and teams of the hotel module; the dialogs it opens work on
    # their current rows.
    "frontdesk/forms/UfrmLvKeXinXi.cpp": {"dmtolq": {"tbzhusudengji", "dszhusudengji", "tbtuanduihuiyidengji",
                                                     "dstuanduihuiyidengji"}},
    # The check-in dialog appends to, or edits, the desk's current stay row and reads its current team row.
    "frontdesk/forms/UfrmXiuGaiLvKeXinXi.cpp": {"dmtolq": {"tbzhusudengji", "dszhusudengji", "tbtuanduihuiyidengji"}},
    # The room change moves the stay at the desk's current stay row.
    "frontdesk/forms/Ufrmhuanfang.cpp": {"dmtolq": {"tbzhusudengji"}},
    # The reception-object dialog appends a team to the desk's teams, or edits their current row.
    "frontdesk/forms/UfrmAddJddx.cpp": {"dmtolq": {"tbtuanduihuiyidengji"}},
    # The operator set-up page shows the operator list; the rights page reads its current operator.
    "core/forms/UfrmCzySet.cpp": {"dmConnect": {"tbuser", "dsuser"}},
    "core/forms/UfrmCzyOpts.cpp": {"dmConnect": {"tbuser"}},
    # The account-set window shows the account-set list that the account-set operations write through.
    "core/forms/UfrmDBAccountMgr.cpp": {"dmConnect": {"adoQvDBAccount", "dsQvDBAccount", "AccountQuery"}},
}
_DATA_SET_TYPE = r"T(?:ADOQuery|ADOTable|ADOStoredProc|ADODataSet|DataSource|DataSet|ClientDataSet)"
_SET_MEMBER = re.compile(r"std::unique_ptr<\s*" + _DATA_SET_TYPE + r"\s*>\s+(\w+)\s*;")
_SET_GETTER = re.compile(r"^\s*" + _DATA_SET_TYPE + r"\s*\*\s*(\w+)\s*\(", re.M)
_COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)


def shared_data_sets(root):
    """{module pointer: set of its shared data-set members and getters}, read from the module headers."""
    sets = {}
    for module, header in DATA_MODULES.items():
        path = os.path.join(root, header)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = _COMMENT_OR_TEXT.sub("", f.read())
        sets[module] = set(_SET_MEMBER.findall(text)) | set(_SET_GETTER.findall(text))
    return sets


def check_shared_data_sets(root):
    sets = shared_data_sets(root)
    if not sets:
        return []
    use = re.compile(r"\b(" + "|".join(sets) + r")\s*->\s*(\w+)")
    faults = []
    for top in sorted(os.listdir(root)):
        if top in SKIPPED or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if not (rel_dir == "reports" or rel_dir.startswith("reports/") or rel_dir.endswith("/forms")
                    or "/forms/" in rel_dir):
                continue
            for name in sorted(filenames):
                if not name.endswith((".h", ".cpp")):
                    continue
                rel = rel_dir + "/" + name
                allowed = SHARED_SET_USERS.get(rel, {})
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    # Comments and texts blanked, line breaks kept, so that the line numbers stay.
                    text = _COMMENT_OR_TEXT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), f.read())
                used = set()
                for m in use.finditer(text):
                    module, member = m.groups()
                    used.add((module, member))
                    if member in sets[module] and member not in allowed.get(module, ()):
                        line = text.count("\n", 0, m.start()) + 1
                        faults.append(f"{rel}:{line}: a window or report opens its own query; {module}->{member} is a "
                                      "shared data set of the data module (scripts/check-layers.py, SHARED_SET_USERS)")
                # The list stays short: a set the unit no longer uses comes off it.
                for module, members in allowed.items():
                    for member in sorted(members - {mm for mod, mm in used if mod == module}):
                        faults.append(f"{rel}: no longer uses {module}->{member}; take it off SHARED_SET_USERS")
    for rel in sorted(SHARED_SET_USERS):
        if not os.path.isfile(os.path.join(root, rel)):
            faults.append(f"{rel}: listed in SHARED_SET_USERS but not there")
    return faults
# --- end of the data modules' shared data sets -------------------------------------------------------------

# --- Formatting -------------------------------------------------------------------------------------------
FORMAT_SKIPPED = ("build", "Testing")
FORMAT_SUFFIXES = (".h", ".cpp", ".c")
FORMAT_FAULT = re.compile(r"^(.*?):\d+:\d+: (?:error|warning): code should be clang-formatted")


def check_format(root):
    """Every source formatted by the project's .clang-format (clang-format --dry-run -Werror, in batches)."""
    tool = shutil.which("clang-format")
    if tool is None:
        return ["clang-format is not installed (scripts/install-deps.sh installs it): the formatting is unchecked"]
    sources = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in FORMAT_SKIPPED and not d.startswith(".")]
        dirnames.sort()
        sources += [os.path.join(dirpath, n) for n in sorted(filenames) if n.endswith(FORMAT_SUFFIXES)]
    batches = [sources[i:i + 64] for i in range(0, len(sources), 64)]

    def run(batch):
        done = subprocess.run([tool, "--dry-run", "-Werror", *batch], cwd=root, capture_output=True, text=True)
        return done.stderr

    unformatted = set()
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for out in pool.map(run, batches):
            for line in out.splitlines():
                m = FORMAT_FAULT.match(line)
                if m:
                    unformatted.add(os.path.relpath(m.group(1), root).replace(os.sep, "/"))
    return [f"{rel}: not formatted as .clang-format says (clang-format -i {rel})" for rel in sorted(unformatted)]


# ---- A window's header is its contract -------------------------------------------------------------------
# In the window headers (*/forms/*.h, reports/*.h, app/*.h) a window class (derived from QDialog or
# QMainWindow, or from QWidget in a window unit Ufrm…/Upfrm…, directly or through another window class)
# shows in its public part only what its callers and tests use: the values in and out, what another window
# calls, and the seams tests use; its Show… function lies outside the class. Refused in the public part:
#   - an event handler: a name ending in an event (…Click, …Change, …KeyPress, …StateChange, a control's or
#     page's …Show/…Exit …) or a message handler (WM…);
#   - an alias of a control: a member pointing to a widget, menu or action (QPushButton *btnOk), or a
#     function handing one out (QComboBox *Combo());
#   - a query, data set, data source or model, as a member or handed out by a function.
# Tests click and read controls by object name (findChild). A member a test truly needs stays public when the
# comment above it (up to the blank line before it) or on its line calls it a seam ("A seam for tests: …");
# a member another window calls (the rights window runs the operator set-up's help, say) when that comment
# says "another window calls".
WINDOW_HEADER_GLOBS = ("*/forms/*.h", "capture/format/forms/*.h", "reports/*.h", "app/*.h")
WINDOW_QT_BASES = {"QDialog", "QMainWindow"}
# Handler suffixes that only an event has; and the ones an ordinary name may have too (CanClose,
# SaveAndClose), which count only after a control's, the form's or a page's name.
HANDLER_ALWAYS = ("Click", "DblClick", "Change", "Changed", "Changing", "KeyPress", "KeyDown", "KeyUp",
                  "MouseMove", "MouseDown", "MouseUp", "MouseLeave", "MouseEnter", "DrawColumnCell",
                  "DrawDataCell", "DrawCell", "DrawItem", "GetCellParams", "PaintPanel", "Popup", "DataChange",
                  "StateChange", "AfterScroll", "BeforeScroll", "BeforePost", "AfterPost", "BeforeInsert",
                  "AfterInsert", "BeforeDelete", "AfterDelete", "BeforeOpen", "AfterOpen", "ColEnter",
                  "ColExit", "CloseQuery", "Timer", "CloseUp", "DropDown", "CalcFields", "FilterRecord",
                  "NewRecord", "GetText", "SetText")
HANDLER_AFTER_CONTROL = ("Show", "Hide", "Close", "Enter", "Exit", "Select", "Resize", "Create", "Destroy",
                         "Activate", "Deactivate", "Execute", "Expanded", "Collapsed", "Paint", "Scroll")
CONTROL_PREFIX = re.compile(r"^(Form|Tab|TabSheet|Page|PageControl|btn|tbn|sbtn|spBtn|Bit|Btn|Button|Edit|"
                            r"Combo|ComboBox|DBComboBox|ListBox|ListView|TreeView|DBGrid|Memo|Panel|Timer|"
                            r"N\d|Popup|PopMenu|Action|CheckBox|Radio|DateTime|lbl|Label|Speed|ToolButton|"
                            r"StringGrid|StatusBar|Splitter|Image)")
HANDLER_NAME = re.compile(r"^(?:WM[A-Z]\w*|\w+(?:%s)|\w+(?:%s))$"
                          % ("|".join(HANDLER_ALWAYS), "|".join(HANDLER_AFTER_CONTROL)))
# Data sets, queries, data sources and models of the data-set layer, QtSql and Qt's item models.
DATA_SET_TYPES = {"TDataSet", "TCustomADODataSet", "TADOQuery", "TADODataSet", "TADOTable", "TADOStoredProc",
                  "TDataSource", "TDataSetModel", "QSqlQuery", "QSqlQueryModel", "QSqlTableModel",
                  "QSqlRelationalTableModel", "QStandardItemModel", "QAbstractItemModel", "QAbstractTableModel",
                  "QAbstractListModel", "QStringListModel", "QSortFilterProxyModel"}
# Controls that are not widgets.
CONTROL_EXTRA = {"QAction", "QActionGroup"}


def strip_cpp_comments(text):
    """The code with comments and string literals blanked (lines kept), and {line: [comment texts]}."""
    out, comments = [], {}
    i, n, line = 0, len(text), 1
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            comments.setdefault(line, []).append(text[i + 2:j])
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j
            chunk = text[i:j + 2]
            for k, part in enumerate(chunk.split("\n")):
                comments.setdefault(line + k, []).append(part)
            out.append("\n" * chunk.count("\n"))
            line += chunk.count("\n")
            i = j + 2
        elif text[i] in "\"'":
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(quote * 2)
            i = j + 1
        else:
            if text[i] == "\n":
                line += 1
            out.append(text[i])
            i += 1
    return "".join(out), comments


CLASS_HEAD = re.compile(r"\b(class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;()]*)\{")


def matching_brace(code, i, end):
    """The index after the brace that closes the one before i."""
    depth = 1
    while depth and i < end:
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
        i += 1
    return i


def class_members(code, start, end, kind):
    """(access, declaration, first line) of each top-level declaration in a class body."""
    access = "public" if kind == "struct" else "private"
    i, decl, first = start, [], None
    access_label = re.compile(r"(public|private|protected|signals|Q_SIGNALS)(\s+(slots|Q_SLOTS))?\s*:(?!:)")
    while i < end:
        c = code[i]
        if c == "{":
            j = matching_brace(code, i + 1, end)
            text = "".join(decl).strip()
            if re.search(r"\)[\w\s&]*$", text) or re.search(r"\)\s*:", text) or \
                    re.match(r"(class|struct|enum|union)\b", text):
                if text:
                    yield access, text, first
                decl, first = [], None
                k = j
                while k < end and code[k] in " \t\r\n":
                    k += 1
                i = k + 1 if k < end and code[k] == ";" else j
                continue
            decl.append(code[i:j])
            i = j
            continue
        if c == ";":
            text = "".join(decl).strip()
            if text:
                yield access, text, first
            decl, first = [], None
            i += 1
            continue
        if not "".join(decl).strip():
            m = access_label.match(code, i, end)
            if m:
                access = "signals" if m.group(1) in ("signals", "Q_SIGNALS") else m.group(1)
                i = m.end()
                continue
            m = re.compile(r"Q_(OBJECT|GADGET|DISABLE_COPY\w*\([^)]*\))").match(code, i, end)
            if m:
                i = m.end()
                continue
        if first is None and not c.isspace():
            first = code.count("\n", 0, i) + 1
        decl.append(c)
        i += 1


SEAM_MARK = re.compile(r"\bseams?\b|another window calls", re.I)


def seam_marked(lines, comments, line):
    """True when the declaration at line, or the comments above it back to a blank line, call it a seam or
    say that another window calls it."""
    k = line
    while k >= 1 and (k == line or lines[k - 1].strip()):
        if any(SEAM_MARK.search(c) for c in comments.get(k, [])):
            return True
        k -= 1
    return False


def program_classes(root):
    """{class: [bases]} of every class the program's headers derive from another."""
    bases = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in SKIPPED and not d.startswith(".")] + ["app"]
            continue
        for name in filenames:
            if name.endswith(".h"):
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    code, _ = strip_cpp_comments(f.read())
                for m in CLASS_HEAD.finditer(code):
                    bases[m.group(2)] = [b.split()[-1].split("<")[0] for b in m.group(3).split(",") if b.split()]
    return bases


def derived_from(bases, roots):
    """The classes that derive, directly or not, from one of roots (roots included)."""
    found = set(roots)
    changed = True
    while changed:
        changed = False
        for name, of in bases.items():
            if name not in found and any(b in found for b in of):
                found.add(name)
                changed = True
    return found


def type_names(text):
    """The names in a declared type, leaving out a callback's signature (std::function<...>)."""
    while True:
        m = re.search(r"std::function\s*<", text)
        if not m:
            break
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"<": 1, ">": -1}.get(text[i], 0)
            i += 1
        text = text[:m.start()] + text[i:]
    return set(re.findall(r"\b[A-Za-z_]\w*\b", text))


def check_window_headers(root, widgets):
    import glob
    bases = program_classes(root)
    # A control is a widget, a menu or an action; an item of a list or tree is not one.
    controls = derived_from(bases, {w for w in widgets if not w.endswith("Item")} | CONTROL_EXTRA | {"QWidget"})
    data_sets = derived_from(bases, DATA_SET_TYPES)
    faults, counts = [], {"handler": 0, "control": 0, "data set": 0}
    paths = sorted({p for g in WINDOW_HEADER_GLOBS for p in glob.glob(os.path.join(root, g))})
    headers = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        code, comments = strip_cpp_comments(text)
        headers.append((os.path.relpath(path, root).replace(os.sep, "/"), text.split("\n"), code, comments))
    # The window classes: the dialogs and main windows, and the widgets of the window units, and what derives
    # from those.
    window_roots = set(WINDOW_QT_BASES)
    for rel, _, code, _ in headers:
        unit = os.path.basename(rel).lower()
        for m in CLASS_HEAD.finditer(code):
            of = [b.split()[-1].split("<")[0] for b in m.group(3).split(",") if b.split()]
            if "QWidget" in of and unit.startswith(("ufrm", "upfrm")):
                window_roots.add(m.group(2))
    windows = derived_from(bases, window_roots)
    for rel, lines, code, comments in headers:
        for m in CLASS_HEAD.finditer(code):
            name = m.group(2)
            if name not in windows:
                continue
            end = matching_brace(code, m.end(), len(code)) - 1
            for access, decl, line in class_members(code, m.end(), end, m.group(1)):
                if access != "public" or re.match(r"(using|friend|enum|class|struct|typedef|static_assert)\b", decl):
                    continue
                flat = " ".join(decl.split())
                head = re.split(r"\s*=\s*|\{", flat)[0]
                call = re.search(r"(~?\w+)\s*\(", head)
                is_function = bool(call) and not re.search(r"std::function|\(\s*\*", head[:call.end()])
                kind = None
                if is_function:
                    fname = call.group(1)
                    result = head[:call.start()]
                    if fname in (name, "~" + name) or fname.startswith("operator"):
                        continue
                    if HANDLER_NAME.match(fname) and not (
                            fname.endswith(HANDLER_AFTER_CONTROL) and not fname.endswith(HANDLER_ALWAYS)
                            and not fname.startswith("WM")
                            and not CONTROL_PREFIX.match(fname)):
                        kind = "handler"
                    elif type_names(result) & data_sets:
                        kind = "data set"
                    elif "*" in result and type_names(result) & controls:
                        kind = "control"
                else:
                    names = type_names(head)
                    if names & data_sets:
                        kind = "data set"
                    elif names & controls and re.search(r"\*|QPointer", re.sub(r"std::function\s*<.*>", "", head)):
                        kind = "control"
                if kind is None or seam_marked(lines, comments, line):
                    continue
                counts[kind] += 1
                what = {"handler": "a public handler", "control": "a public alias of a control",
                        "data set": "a public query or data set"}[kind]
                faults.append(f"{rel}:{line}: {name} shows {what} (make it private; a test finds the control "
                              f"by object name, or a comment calls a needed member a seam): {flat}")
    return faults, counts
# ---- end of: a window's header is its contract -----------------------------------------------------------


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    widgets = widget_headers()
    faults = []
    checked = 0
    includes = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in SKIPPED and not d.startswith(".")]
            continue
        for name in sorted(filenames):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = rel_dir + "/" + name
            layer = layer_of(rel)
            if layer not in MAY_USE and not layer.endswith("/forms"):
                faults.append(f"{rel}: folder {layer} is not a layer of ARCHITECTURE.md")
                continue
            allowed = allowed_layers(layer)
            checked += 1
            local = includes.setdefault(rel, [])
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    if kind == '"':
                        local.append((lineno, target))
                        if "/" not in target:
                            faults.append(f"{rel}:{lineno}: include by path from the repository root: {target}")
                            continue
                        to = layer_of(target)
                        if to not in allowed:
                            faults.append(f"{rel}:{lineno}: {layer} may not include from {to}: {target}")
                    elif layer in DOMAIN:
                        head = target.split("/")
                        if (len(head) > 1 and head[0] in WIDGET_MODULES) or head[-1] in widgets:
                            faults.append(f"{rel}:{lineno}: {layer} may not include the widget header <{target}>")
    faults += check_circles(includes)
    faults += check_shared_data_sets(root)
    faults += check_cmake(root)
    faults += check_plumbing(root)
    window_faults, _ = check_window_headers(root, widgets)
    faults += window_faults
    faults += check_format(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s) in {checked} sources and the folders' CMake files", file=sys.stderr)
        return 1
    print(f"check-layers: {checked} sources keep to their layers without new include circles, and the folders' "
          "CMake dependencies to their rows, every source formatted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
