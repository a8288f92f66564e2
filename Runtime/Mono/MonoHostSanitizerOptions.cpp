// Linked only into the sanitizer build's executables that host the scripting runtime (cmake/Vezud.cmake,
// vezud_mono_host). The runtime turns SIGSEGV and SIGFPE into managed exceptions and suspends threads with signals
// of its own, so AddressSanitizer leaves those signals to it; the runtime's allocations live until the process
// ends, so leaks are not checked. Options in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0";
}
