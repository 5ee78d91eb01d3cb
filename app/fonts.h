#pragma once
// The program's own fonts, registered from its resources.

namespace tessarine {

// Registers the thirteen font files of the application bundle in their fixed order, sets the
// application's default font ("Open Sans", 14 px, normal weight) and lets the monospaced face
// answer for "Roboto Mono". A file that cannot be registered is logged and skipped.
void loadFonts();

} // namespace tessarine
