/*
 * Holds the process's cursor position, mouse button states and input callbacks in one shared state
 * behind one mutex. An event function stores the new state, if it has any, then runs the matching
 * callbacks in the order they were added, on the calling thread and with the mutex held. A
 * callback must therefore not call back into these functions, as one thread cannot lock a
 * std::mutex twice.
 */
#include "glimvane/util/input.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessarine {

namespace {

struct InputState {
    std::mutex lock;
    int x = 0;
    int y = 0;
    std::unordered_map<Input::MouseButton, bool> buttons;
    std::vector<std::function<void(Input::KeyEvent)>> keyCallbacks;
    std::vector<std::function<void(Input::MouseButton, bool)>> buttonCallbacks;
    std::vector<std::function<void(int, int)>> moveCallbacks;
};

InputState& state() {
    // Built on first use, which C++ makes thread-safe for a local static.
    static InputState instance;
    return instance;
}

} // namespace

void Input::pushKeyEvent(KeyEvent event) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    for (const auto& callback : s.keyCallbacks)
        callback(event);
}

void Input::setCursorPosition(int x, int y) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    s.x = x;
    s.y = y;
    for (const auto& callback : s.moveCallbacks)
        callback(x, y);
}

void Input::setMouseButtonState(MouseButton button, bool pressed) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    s.buttons[button] = pressed;
    for (const auto& callback : s.buttonCallbacks)
        callback(button, pressed);
}

bool Input::getMouseButtonPressed(MouseButton button) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    // A button not reported before is added to the map as not pressed, so even this read can
    // change the map and needs the lock.
    return s.buttons[button];
}

std::pair<int, int> Input::getCursorPosition() {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    return {s.x, s.y};
}

void Input::addKeyEventCallback(const std::function<void(KeyEvent)>& callback) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    s.keyCallbacks.push_back(callback);
}

void Input::addMouseButtonCallback(const std::function<void(MouseButton, bool)>& callback) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    s.buttonCallbacks.push_back(callback);
}

void Input::addMouseMoveCallback(const std::function<void(int, int)>& callback) {
    InputState& s = state();
    std::lock_guard guard(s.lock);
    s.moveCallbacks.push_back(callback);
}

} // namespace tessarine
