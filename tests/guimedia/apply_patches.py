#!/usr/bin/env python3
# Applies JSON patches with the jsonpatch package, an applier independent of ours. Reads a JSON
# array of {"doc": ..., "patch": [...]} from stdin and writes a JSON array with, for each, the
# patched document or {"error": text} when the package refuses the patch.
import json
import sys

import jsonpatch

results = []
for item in json.load(sys.stdin):
    try:
        results.append(jsonpatch.apply_patch(item["doc"], item["patch"]))
    except (jsonpatch.JsonPatchException, jsonpatch.JsonPointerException) as error:
        results.append({"error": str(error)})
json.dump(results, sys.stdout, sort_keys=True)
