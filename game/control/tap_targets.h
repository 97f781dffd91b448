#pragma once

#include <string>
#include <vector>

#include "game/common/types.h"

namespace game {

// What a player can reach on the screen now, for any pointing or stepping device: the buttons of
// the topmost layer (active, interactable, with no other target over their centre), which are
// either tiles of the board or the other buttons.

// Where an object sits in the world: its centre and its size, world units.
Vec2 WorldCentre(const GameObject& go);
Vec2 WorldSize(const GameObject& go);

// Every target a tap may reach now, in no particular order.
std::vector<GameObject*> TappableTargets(const Engine& engine);
// The first reachable target of this name (names repeat across panels of which one is open).
GameObject* FindTappable(const Engine& engine, const std::string& name);
bool IsTappable(const Engine& engine, const GameObject& go);

// A tile of the board, as opposed to the other buttons.
bool IsTile(const GameObject& go);
std::vector<GameObject*> TappableTiles(const Engine& engine);
// The other buttons in reading order: rows from the top, left to right within a row.
std::vector<GameObject*> TappableButtons(const Engine& engine);

// Taps a world point as a player's tap lands: only points on the reference canvas reach
// anything. Returns the button that took the tap, if any.
Button* TapAt(const Engine& engine, Vec2 world);

}  // namespace game
