#!/usr/bin/env bash
# Writes the content files in the house layout: one-space indents, every list of numbers on one line
# ("position": [0, 1, 12]), and any list or object that fits on its line within 100 columns on one line
# too, so that scenes and templates read like the floor they describe.
#   scripts/format-content.sh [--check] [FILE.json ...]     (default: every .json under content/)
# With --check nothing is written: it lists the files that are not in the layout and fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v python3 >/dev/null || scripts/setup.sh
exec python3 - "$@" <<'PY'
import json, pathlib, sys

def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)

WIDTH = 100

def one_line(value):
    if isinstance(value, dict):
        return "{" + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + one_line(v) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(one_line(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)

def pack(value, depth, lead):
    # A template copy whose settings each fit on a line is written as a paragraph: as many settings a
    # line as fit, so an enemy of a level takes two lines, not ten. None when a setting needs lines.
    pairs = [json.dumps(k, ensure_ascii=False) + ": " + one_line(v) for k, v in value.items()]
    inner = " " * (depth + 1)
    if any(len(inner) + len(p) + 2 > WIDTH for p in pairs):
        return None
    lines, line, start = [], "{", lead
    for i, p in enumerate(pairs):
        end = "}" if i == len(pairs) - 1 else ","
        piece = p if line in ("{", inner) else " " + p
        # One column kept for the comma or bracket that may follow the copy.
        if line not in ("{", inner) and start + len(line) + len(piece) + len(end) + 1 > WIDTH:
            lines.append(line)
            line, start, piece = inner, 0, p
        line += piece + end
    lines.append(line)
    return "\n".join(lines)

def dump(value, depth, lead=0):
    # lead: the characters already on the line before the value (indent and key).
    pad = " " * depth
    if isinstance(value, (dict, list)) and value:
        flat = one_line(value)
        if lead + len(flat) + 1 <= WIDTH:
            return flat
    inner = " " * (depth + 1)
    if isinstance(value, dict) and "template" in value:
        packed = pack(value, depth, lead)
        if packed:
            return packed
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = []
        for k, v in value.items():
            key = inner + json.dumps(k, ensure_ascii=False) + ": "
            items.append(key + dump(v, depth + 1, len(key)))
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(is_number(v) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return "[\n" + ",\n".join(inner + dump(v, depth + 1, len(inner)) for v in value) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)

args = sys.argv[1:]
check = "--check" in args
files = [pathlib.Path(a) for a in args if a != "--check"]
if not files:
    files = sorted(pathlib.Path("content").rglob("*.json"))
bad = []
for path in files:
    text = path.read_text(encoding="utf-8")
    try:
        tree = json.loads(text)
    except json.JSONDecodeError as e:
        # Comments are allowed in content but this layout cannot keep them: leave such files alone.
        print(f"{path}: not plain JSON ({e.msg} at line {e.lineno}); left as it is", file=sys.stderr)
        continue
    formatted = dump(tree, 0) + "\n"
    if formatted == text:
        continue
    if check:
        bad.append(str(path))
    else:
        path.write_text(formatted, encoding="utf-8")
if check and bad:
    print("not in the content layout (run scripts/format-content.sh):", file=sys.stderr)
    for b in bad:
        print("  " + b, file=sys.stderr)
    sys.exit(1)
PY
