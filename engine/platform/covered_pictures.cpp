#include "ct/platform/covered_pictures.h"

#include <utility>

namespace ct {
namespace {

CoveredPicturesDecoder& decoder() {
    static CoveredPicturesDecoder current;
    return current;
}

}  // namespace

CoveredPicturesDecoder setCoveredPicturesDecoder(CoveredPicturesDecoder next) {
    return std::exchange(decoder(), std::move(next));
}

void decodeCoveredPictures() {
    if (decoder()) {
        // A copy: the decoder may replace itself while it runs.
        CoveredPicturesDecoder decode = decoder();
        decode();
    }
}

}  // namespace ct
