/*
 * Name() passes on the pointer from game::Version() without copying the text.
 */
#include "game/version.h"

namespace frontend {
const char* Name() {
    return game::Version();
}
}  // namespace frontend
