/*
 * Keeps one process-wide FontMetrics pointer, null until set; setting it returns the previous one
 * for restoring.
 */
#include "ct/scene/font_metrics.h"

namespace ct {
namespace {

FontMetrics* installed = nullptr;

}  // namespace

FontMetrics* getFontMetrics() {
    return installed;
}

FontMetrics* setFontMetrics(FontMetrics* metrics) {
    FontMetrics* previous = installed;
    installed = metrics;
    return previous;
}

}  // namespace ct
