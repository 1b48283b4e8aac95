#!/usr/bin/env python3
"""Checks the wave-site JSON Schema: it is a valid draft-07 schema, every example
file under the given folder conforms to it, documents with the mistakes it is
meant to catch do not, and every field it names is described in the format
reference.

Usage: check_wave_site_schema.py SCHEMA EXAMPLES_DIR FORMAT_REFERENCE
"""
import copy
import json
import pathlib
import sys

import jsonschema


def property_names(node, out):
    if isinstance(node, dict):
        for key, value in node.get("properties", {}).items():
            out.add(key)
            property_names(value, out)
        for key in ("items", "oneOf", "anyOf", "allOf"):
            value = node.get(key)
            if isinstance(value, list):
                for v in value:
                    property_names(v, out)
            elif isinstance(value, dict):
                property_names(value, out)
    return out


def main():
    schema_path, examples_dir, reference_path = map(pathlib.Path, sys.argv[1:4])
    schema = json.loads(schema_path.read_text())
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    failures = []

    examples = sorted(examples_dir.glob("*.json"))
    if not examples:
        failures.append(f"no example files in {examples_dir}")
    for path in examples:
        for error in validator.iter_errors(json.loads(path.read_text())):
            failures.append(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")

    # Mistakes the schema must reject, made to a valid example.
    base = json.loads(examples[0].read_text()) if examples else {}
    def broken(edit):
        doc = copy.deepcopy(base)
        edit(doc)
        return doc
    mistakes = {
        "an unknown top-level field": lambda d: d.update(secnds=5),
        "seconds of 0": lambda d: d.update(seconds=0),
        "a misspelt spawner field": lambda d: d["sites"][0]["spawner"].update(spawnrate=1),
        "a wave field on a timed spawner": lambda d: d["sites"][0]["spawner"].update(kind="TimedSpawner", waves=[]),
        "a schedule wave below -1": lambda d: d["schedule"][0].update(wave=-2),
        "a site name with a slash": lambda d: d["sites"][0].update(name="a/b"),
        "no templates": lambda d: d.update(templates=[]),
    }
    for name, edit in mistakes.items():
        if validator.is_valid(broken(edit)):
            failures.append(f"the schema accepts {name}")

    reference = reference_path.read_text()
    for field in sorted(property_names(schema, set())):
        if f"`{field}`" not in reference:
            failures.append(f"{reference_path}: the field `{field}` of the schema is not described")

    for f in failures:
        print(f)
    if failures:
        return 1
    print(f"schema: {len(examples)} examples conform; {len(mistakes)} mistakes rejected; every field described")
    return 0


if __name__ == "__main__":
    sys.exit(main())
