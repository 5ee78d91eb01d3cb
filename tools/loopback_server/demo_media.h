#pragma once
// The media files the demo library's slots play, written by the server itself so that no
// binary has to be kept with the sources: three short Y4M clips, a WAV tone and two PNG stills.
// Every video frame carries its frame number as a row of 8×8 blocks along the top edge (white
// for a set bit, least significant bit first), so that a player's output can be told apart
// frame by frame.
#include <string>
#include <vector>

namespace tessarine {

struct DemoClip {
    std::string file;
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    int frames = 0;
};

// The clips as they are written; the slots of the demo library name these files.
const std::vector<DemoClip>& demoClips();

// Writes every demo file that the folder does not hold yet (an existing file is kept). False,
// logged, when one cannot be written.
bool writeDemoMedia(const std::string& folder);

// The demo clips once more as Matroska files ("countdown.mkv", ...) of uncompressed pictures,
// for the demo (--play-demo): its operator sees them in the program's file lists, which show
// no Y4M file. An existing file is kept; false, logged, when one cannot be written.
bool writeDemoContainers(const std::string& folder);

} // namespace tessarine
