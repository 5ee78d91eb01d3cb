#pragma once
// Whether the transparent pixels of a window show what lies beneath it. Only a compositing
// manager blends windows; on an X server without one (Xvfb, a window manager on its own) the
// transparent margin of a window shows black, so windows that draw their own shadow there draw
// none and fill all of their area instead.
#include "common/vey_export.h"

namespace tessarine {

// True where a compositing manager owns the X screen's compositing selection, and on every
// platform that is not X11 (Wayland and the desktop systems always composite; offscreen pictures
// keep their alpha). Asked again at each call: a compositor can start or stop at any time.
VEY_EXPORT bool translucentWindowsShow();

} // namespace tessarine
