// vectorunit.h -- loops built for the widest vector unit of the machine.
//
// The program is built for any x86-64, whose vector unit is 128 bits wide
// and lacks the byte shuffles and 32-bit multiplies that the pixel loops
// want.  A function marked WIDEST_VECTOR_UNIT is also built for AVX2 and
// AVX-512, and the loader picks the widest the machine has when the program
// starts (GCC's function multi-versioning).  A build with
// LEVELEDIT_BLIT_AT_MOST_AVX2 leaves out the AVX-512 versions, so that the
// AVX2 ones can be measured on a machine that has both.
#pragma once

#if defined(__linux__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define HAS_VECTOR_UNIT_CLONES 1
#ifdef LEVELEDIT_BLIT_AT_MOST_AVX2
#define WIDEST_VECTOR_UNIT __attribute__((target_clones("avx2", "default")))
#else
#define WIDEST_VECTOR_UNIT __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#else
#define WIDEST_VECTOR_UNIT
#endif
