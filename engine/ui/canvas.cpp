/*
 * Creates reference-size canvases and sorts roots by the order stored on their Canvas, which gives
 * drawing and hit testing the same stacking.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

GameObject& CreateCanvas(Engine& engine, const std::string& name, int sortingOrder,
                         Transform* parent) {
    GameObject& go = engine.CreateUiObject(name, parent, {kReferenceWidth, kReferenceHeight});
    float s = 1.0f / kCanvasUnitsPerWorldUnit;
    // A nested canvas is left unscaled here: under a root canvas it already inherits the 0.01, and
    // a second factor would make it 0.0001.
    if (!parent) go.transform().SetLocalScale({s, s, s});
    go.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return go;
}

std::vector<GameObject*> RootsInCanvasOrder(const Engine& engine) {
    auto roots = engine.Roots();
    auto order = [](GameObject* g) {
        auto* c = g->GetComponent<Canvas>();
        return c ? c->sortingOrder : 0;
    };
    std::stable_sort(roots.begin(), roots.end(),
                     [&](GameObject* a, GameObject* b) { return order(a) < order(b); });
    return roots;
}

}  // namespace engine
