/* Which vector path a run takes. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#ifndef HOST_FORCE_PATH
#define HOST_FORCE_PATH (-1)
#endif
int vector_run_path = HOST_FORCE_PATH;

/* Stores its choice, so vector_path() doesn't come back here until the variable is negative again. */
int vector_choose(void)
{
    __builtin_cpu_init();
    /* The widest first: a CPU with AVX2 has SSSE3 too. */
    if (__builtin_cpu_supports("avx2"))
        vector_run_path = PATH_AVX2;
    else if (__builtin_cpu_supports("ssse3"))
        vector_run_path = PATH_SSSE3;
    else
        vector_run_path = PATH_PLAIN;
    return vector_run_path;
}
#endif
