#pragma once
// The demo's players at start: clips already playing on every feed, so that whoever starts the
// demo sees moving pictures before touching anything.
namespace tessarine {

class Scene;

// Each player's program plays the demo's countdown and its preview the demo's loop, both
// repeating. A feed that already plays something (a saved show brought it back) keeps it.
// Call without the scene's mutex held, after the players' playback has started.
void playDemoClips(Scene& scene);

} // namespace tessarine
