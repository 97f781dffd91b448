#pragma once

#include <string>

namespace engine {

// A picture, named; the front end decides what pixels a name stands for.
struct Sprite {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const Sprite&) const = default;
};

}  // namespace engine
