// Under ThreadSanitizer (GLIM_SANITIZE_THREAD) only: each drawn frame holds the lock of every
// player's feeds at once, and with more than 32 players that passes the 64 locks a thread may
// hold for the sanitizer's lock-order checker, which then stops the process. The server goes
// without that checker; data races are reported as in every other program.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "detect_deadlocks=0"; }
#endif
