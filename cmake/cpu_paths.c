/* Which vector paths this machine's CPU runs, as the exit status: 1 for
 * SSSE3, 2 for AVX2; the tests force only those. */
int main(void)
{
    __builtin_cpu_init();
    return (__builtin_cpu_supports("ssse3") ? 1 : 0) | (__builtin_cpu_supports("avx2") ? 2 : 0);
}
