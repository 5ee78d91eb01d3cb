/*
 * Clears the globals on the first call only; a later call logs and leaves them alone, and a lock
 * makes concurrent calls take turns.
 */
#include "glimvane/util/libglim.h"

#include "glimvane/util/globals.h"
#include "glimvane/util/log.h"

namespace tessarine {

std::mutex ffmpeg_mutex;

namespace {
bool g_initialised = false;

std::mutex& initLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

void init_libglim() {
    std::lock_guard guard(initLock());
    if (g_initialised) {
        TLOG_INFO("init_libglim() called twice");
        return;
    }
    initGlobals();
    g_initialised = true;
}

} // namespace tessarine
