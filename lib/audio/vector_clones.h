#pragma once
// Sample loops are built twice on x86-64, for AVX2 and for the baseline, and the loader picks
// the one the processor runs: twice the samples per instruction where AVX2 is there, without
// requiring it. Not under ThreadSanitizer: the loader picks the build before the sanitizer's
// runtime has started, and the instrumented choice crashes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define GLIM_SAMPLE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define GLIM_SAMPLE_LOOP
#endif

// Pixel loops of other areas take the same two builds.
#define GLIM_PIXEL_LOOP GLIM_SAMPLE_LOOP
