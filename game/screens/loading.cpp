#include "game/screens/loading.h"

#include <string>

namespace game {

void Loading::Start() {
    StartCoroutine(LoadingCo());
}

// Starting the next cycle makes a new routine frame; it is not a recursive call.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
Routine Loading::LoadingCo() {
    for (const char* caption : kLoadingCaptions) {
        if (text) text->text = caption;
        co_await WaitForSeconds{time};
    }
    StartCoroutine(LoadingCo());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace game
