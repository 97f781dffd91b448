#include "game/screens/loading.h"

namespace game {

void Loading::Start() {
    StartCoroutine(LoadingCo());
}

Routine Loading::LoadingCo() {
    for (const char* caption : kLoadingCaptions) {
        if (text) text->text = caption;
        co_await WaitForSeconds{time};
    }
    StartCoroutine(LoadingCo());
}

}  // namespace game
