/* Which vector path a run takes. */
#include "host.h"
#include "vector.h"

#if HOST_VECTOR
#ifdef HOST_PATH_VARIABLE
int HOST_PATH_VARIABLE = -1;
#endif

int vector_path(void)
{
    static int path = -1;

#ifdef HOST_PATH_VARIABLE
    if (HOST_PATH_VARIABLE >= 0)
        return HOST_PATH_VARIABLE;
#endif
    if (path < 0) {
#ifdef HOST_FORCE_PATH
        path = HOST_FORCE_PATH;
#else
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            path = PATH_AVX2;
        else if (__builtin_cpu_supports("ssse3"))
            path = PATH_SSSE3;
        else
            path = PATH_PLAIN;
#endif
    }
    return path;
}
#endif
