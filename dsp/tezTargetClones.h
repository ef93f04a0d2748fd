#pragma once

// Marks a hot function to be built twice on x86-64 GCC, plain and for AVX2, the one to run
// picked at load time from the processor. Wider vectors of the same float operations (no
// fused ones under -ffp-contract=off), so the results are identical. Not under the thread
// sanitizer: its instrumented load-time resolver would run before the sanitizer's runtime.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
#define TEZ_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TEZ_AVX2_CLONES
#endif
