#pragma once
// Marks the SDK's public API. The library is meant to be built with hidden visibility, so
// only classes and functions that carry this mark are seen by programs that link it.
#define GLIM_EXPORT __attribute__((visibility("default")))
