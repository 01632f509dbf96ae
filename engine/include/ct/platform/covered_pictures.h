#pragma once

#include <functional>

namespace ct {

// Who decodes the pictures an opaque picture over the whole screen hides (the SDL platform,
// while it has a renderer). With none, nothing is done: the frame that first shows one of
// them decodes what it shows.
using CoveredPicturesDecoder = std::function<void()>;
// Answers the previous decoder.
CoveredPicturesDecoder setCoveredPicturesDecoder(CoveredPicturesDecoder decoder);

// Says the cover over the screen is about to leave, or to have something drawn over it: what it
// hides is decoded from now on, a little each frame, so that the frame that shows it need not
// wait. Until then, nothing it hides is decoded.
void decodeCoveredPictures();

}  // namespace ct
