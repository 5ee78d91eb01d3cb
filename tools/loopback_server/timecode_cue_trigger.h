#pragma once
// Cues fired by the show's timecode: at every change of the timecode of the source the show
// configuration names, while its timecode and its cue triggering are on, the cue library
// tells which cues the clock passed; their new trigger states go to the library's listeners
// as one library patch (so the clients and the events hear of them), and each cue that became
// triggered performs its action on its player's program feed.
#include "glimvane/timecode/timecode.h"

namespace tessarine {

class LibraryEditor;
class Scene;

class TimecodeCueTrigger {
public:
    TimecodeCueTrigger(Scene& scene, LibraryEditor& library);

    // One look at the show's timecode; takes the scene's mutex, then (never both at once) the
    // library's.
    void tick();

private:
    Scene& scene_;
    LibraryEditor& library_;
    // The timecode of the last look, the previous end of the next pass's window.
    Timecode previous_;
};

} // namespace tessarine
