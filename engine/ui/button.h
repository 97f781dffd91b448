#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Button : public Behaviour {
public:
    bool interactable = true;
    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    void RemoveAllListeners() { onClick.clear(); }
    void Click();  // what a tap on the button does
    std::vector<std::function<void()>> onClick;
};

}  // namespace engine
