#include "engine/ui/button.h"

namespace engine {

void Button::Click() {
    auto listeners = onClick;  // a listener may rebind the button
    for (auto& fn : listeners)
        if (fn) fn();
}

}  // namespace engine
