#pragma once

#include "engine/core/component.h"

namespace engine {

// Opacity (and input) for a whole subtree.
class CanvasGroup final : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine
