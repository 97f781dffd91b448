#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct DialogButton {
    std::string label;
    std::function<void()> onClick;
};

// A modal message box drawn over everything in the current scene: a message, labelled buttons,
// optionally closed by the back action. Pressing a button closes the box, then calls its handler.
class Dialog {
public:
    static void Show(const std::string& message, std::vector<DialogButton> buttons,
                     bool closeOnBack);
    static bool IsOpen();
    static std::string Message();
    // The platform's back action: closes the box when it allows it. True when it was closed.
    static bool Back();
    // Presses the button with this label (keyboard and tests).
    static bool Press(const std::string& label);
};

}  // namespace engine
