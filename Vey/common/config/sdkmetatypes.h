#pragma once
// SDK enumerations that travel in QVariants (settings, signals).
#include "glimvane/media/media_type.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"

#include <QtCore/QMetaType>

Q_DECLARE_METATYPE(tessarine::TransitionType)
Q_DECLARE_METATYPE(tessarine::TakeStartPoint)
Q_DECLARE_METATYPE(tessarine::MediaType)
