// The defaults the sanitizer runtimes read at start-up, before any of their variables
// (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS), which still override them.

extern "C" {

// Leaks are looked for at exit; a leak fails the program (exit code 23).
const char* __asan_default_options()
{
    return "detect_leaks=1";
}

// What fontconfig keeps for the life of the process is no leak of ours.
const char* __lsan_default_options()
{
    return "suppressions=" MIS_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// Undefined behaviour prints where it happened; the build makes it abort.
const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

}
