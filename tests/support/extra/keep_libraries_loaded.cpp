// Preloaded into every process of a test run in the sanitizer build. LeakSanitizer looks for
// leaks at exit, after Qt's plugins and Mesa's driver have been unloaded; the blocks that their
// globals still pointed at then look leaked, and the code that allocated them has no name. With
// every library kept mapped the check sees what they still hold and reports only real leaks.
// Built without sanitizers, so that it can be preloaded into the test's other tools too.
extern "C" int dlclose(void*) {
    return 0;
}
