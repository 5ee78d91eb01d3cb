#!/usr/bin/env python3
# Applies a JSON patch with the jsonpatch package, an applier independent of ours:
# stdin {"doc": ..., "patch": [...]}, stdout the patched document, or "error: ..." on a refusal.
import json
import sys

import jsonpatch

request = json.load(sys.stdin)
try:
    print(json.dumps(jsonpatch.apply_patch(request["doc"], request["patch"]), sort_keys=True))
except (jsonpatch.JsonPatchException, jsonpatch.JsonPointerException) as error:
    print("error: " + str(error))
