/*
 * Builds the one shared SteadyClock on the first call, once even when threads race.
 */
#include "foundation/clock.h"

namespace garvish {

Clock& SteadyClock::shared() {
    static SteadyClock clock;
    return clock;
}

}  // namespace garvish
