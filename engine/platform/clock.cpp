/*
 * Answers the time in seconds, from the system clock until setCurrentTime switches to a held
 * value, which then moves only through advance or another set; useSystemTime switches back.
 */
#include "ct/platform/clock.h"

#include <chrono>

namespace ct {
namespace {
bool gVirtual = false;
double gVirtualNow = 0;
}  // namespace

double Clock::now() {
    if (gVirtual) {
        return gVirtualNow;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::setCurrentTime(double seconds) {
    gVirtual = true;
    gVirtualNow = seconds;
}

void Clock::useSystemTime() {
    gVirtual = false;
}

bool Clock::isVirtual() {
    return gVirtual;
}

void Clock::advance(double seconds) {
    if (gVirtual) {
        gVirtualNow += seconds;
    }
}

}  // namespace ct
