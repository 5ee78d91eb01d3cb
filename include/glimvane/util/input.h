#pragma once
// Process-wide hub for keyboard and mouse input. Whatever reads the devices pushes input
// here; every input is delivered at once, on the pushing thread, to the registered callbacks.
// Callbacks run under the hub's lock: they must not call Input and should return quickly.
#include "glimvane/util/export.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace tessarine {

class GLIM_EXPORT Input {
public:
    // Carried unchanged from the pusher to the callbacks.
    struct KeyEvent {
        int32_t key = 0;
        int32_t scancode = 0;
        int32_t action = 0;
        int32_t modifiers = 0;
    };

    enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2, Back = 3, Forward = 4 };

    Input() = delete;

    static void pushKeyEvent(KeyEvent event);
    static void setCursorPosition(int x, int y);
    static void setMouseButtonState(MouseButton button, bool pressed);
    // False for a button never set.
    static bool getMouseButtonPressed(MouseButton button);
    static std::pair<int, int> getCursorPosition();

    // Callbacks are kept as copies, in order of registration; none can be removed.
    static void addKeyEventCallback(const std::function<void(KeyEvent)>& callback);
    static void addMouseButtonCallback(const std::function<void(MouseButton, bool)>& callback);
    static void addMouseMoveCallback(const std::function<void(int, int)>& callback);
};

} // namespace tessarine
