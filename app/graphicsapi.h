#pragma once
// The Qt Quick graphics API chosen on the command line, and the names of the APIs in log lines.

class QString;

namespace tessarine {

// "software", "openVG", "openGL", "direct3D", "vulkan" or "metal" in any case makes that API
// Qt Quick's for every window; any other value, the empty one included, keeps Qt's choice.
void applyGraphicsApi(const QString& value);

// The name of a scene-graph graphics API value; "?" for a value outside the known ones. Takes
// the number, since the Qt this builds with lacks some of the later values.
QString graphicsApiName(int api);

// Qt Quick sizes each view's texture atlas from its window (2048 x 2048 at full HD), but the
// program's atlases hold only icons and small pictures; larger ones get textures of their own
// once an atlas is full. A 512 x 512 atlas keeps about 9 MiB less per process under a software
// GL. Sizes the environment already gives are kept. Call before the application object.
void limitTextureAtlas();

} // namespace tessarine
