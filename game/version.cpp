#include "game/version.h"

namespace game {
const char* Version() {
    return kVersion;
}
}  // namespace game
