#pragma once
// Editing a timecode cue's action from QML: the UI message factory's cue lookups, the cue
// action dialog made for a cue, and the write-back of its result into the cue and to the
// server.
#include "common/timecode/cueactionconfig.h"
#include "common/vey_export.h"

namespace tessarine {

// Installs the cue editing into the UI message factory.
VEY_EXPORT void installCueActionEditing();

// Writes the result into the cue of that group and asks the server to take the modified group;
// false, with a warning, when the group or the cue no longer exists (a reset of the cue groups
// while the dialog was open may have removed it), and nothing is written.
VEY_EXPORT bool writeCueAction(qsizetype cueGroupIndex, qsizetype cueIndex,
                               const CueActionConfig& result);

} // namespace tessarine
