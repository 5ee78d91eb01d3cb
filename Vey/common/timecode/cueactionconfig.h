#pragma once
// What a timecode cue does when it fires, as the cue action dialog edits it, and what the
// dialog is opened with.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace tessarine {

struct CueActionConfig {
    // The library's cue action: 0 none, 1 play, 2 stop.
    int action = 0;
    // The library's transition type: 0 crossfade, 1 dip to colour, 2 direct cut.
    int transitionType = 0;
    // Seconds.
    double transitionDuration = 0.0;
    MediaItemIdentifier target;
};

struct CueActionDialogConfig {
    qsizetype cueIndex = 0;
    QString label;
    QString timecodeString;
    CueActionConfig actionConfig;
};

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::CueActionConfig)
