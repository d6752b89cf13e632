#!/usr/bin/env python3
"""Checks level files against a generated level schema with a stock JSON Schema validator.

usage: schema_validate.py SCHEMA.json FILE...

Prints one line per file: "ok FILE", "refused FILE: WHY" or "unreadable FILE: WHY" (the JSON
itself does not parse). Level files may hold // and /* */ comments, which the loader skips and
plain JSON does not know, so they are taken out first. Exit 0 when the schema itself is valid.
"""
import json
import sys

from jsonschema import Draft202012Validator


def strip_comments(text):
    out, i, n = [], 0, len(text)
    in_string = False
    while i < n:
        c = text[i]
        if in_string:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    for path in sys.argv[2:]:
        try:
            with open(path, "rb") as f:
                data = json.loads(strip_comments(f.read().decode("utf-8")))
        except (ValueError, UnicodeDecodeError) as e:
            print(f"unreadable {path}: {e}")
            continue
        errors = sorted(validator.iter_errors(data), key=lambda e: len(list(e.absolute_path)), reverse=True)
        if not errors:
            print(f"ok {path}")
        else:
            where = "/".join(str(p) for p in errors[0].absolute_path)
            print(f"refused {path}: at /{where}: {errors[0].message[:200]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
