#include "glimvane/util/input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using Button = Input::MouseButton;

// The hub keeps callbacks for the life of the process; each test records through its own
// log, which it switches off when done so later tests are not disturbed.
struct Recorder {
    std::mutex lock;
    std::vector<std::string> calls;
    bool enabled = true;

    void add(std::string call) {
        std::lock_guard guard(lock);
        if (enabled)
            calls.push_back(std::move(call));
    }
    std::vector<std::string> take() {
        std::lock_guard guard(lock);
        return std::exchange(calls, {});
    }
    ~Recorder() {
        std::lock_guard guard(lock);
        enabled = false;
    }
};

// Recorders outlive the hub's callbacks that point at them.
std::shared_ptr<Recorder> newRecorder() {
    static std::vector<std::shared_ptr<Recorder>> all;
    all.push_back(std::make_shared<Recorder>());
    return all.back();
}

void retire(const std::shared_ptr<Recorder>& recorder) {
    std::lock_guard guard(recorder->lock);
    recorder->enabled = false;
}

// Runs first in a fresh process (tests of a file run in the order they are written).
TEST(Input, StartsAtTheOriginWithNoButtonPressed) {
    EXPECT_EQ(Input::getCursorPosition(), std::make_pair(0, 0));
    for (Button button : {Button::Left, Button::Right, Button::Middle, Button::Back, Button::Forward})
        EXPECT_FALSE(Input::getMouseButtonPressed(button));
}

TEST(Input, KeyEventsReachCallbacksInRegistrationOrder) {
    auto rec = newRecorder();
    Input::addKeyEventCallback([rec](Input::KeyEvent e) { rec->add("A" + std::to_string(e.key)); });
    Input::addKeyEventCallback([rec](Input::KeyEvent e) {
        rec->add("B" + std::to_string(e.key) + "/" + std::to_string(e.scancode) + "/" +
                 std::to_string(e.action) + "/" + std::to_string(e.modifiers));
    });
    Input::pushKeyEvent({65, 30, 1, 4});
    EXPECT_EQ(rec->take(), (std::vector<std::string>{"A65", "B65/30/1/4"}));

    // Registered after the event: sees only later ones.
    Input::addKeyEventCallback([rec](Input::KeyEvent e) { rec->add("C" + std::to_string(e.key)); });
    EXPECT_TRUE(rec->take().empty());
    Input::pushKeyEvent({66, 0, 0, 0});
    EXPECT_EQ(rec->take(), (std::vector<std::string>{"A66", "B66/0/0/0", "C66"}));
    retire(rec);
}

TEST(Input, MouseButtonsAreStoredAndEveryChangeIsDelivered) {
    auto rec = newRecorder();
    Input::addMouseButtonCallback([rec](Button b, bool pressed) {
        rec->add(std::to_string(int(b)) + (pressed ? "+" : "-"));
    });
    Input::setMouseButtonState(Button::Right, true);
    Input::setMouseButtonState(Button::Right, true); // unchanged: still delivered
    EXPECT_TRUE(Input::getMouseButtonPressed(Button::Right));
    EXPECT_FALSE(Input::getMouseButtonPressed(Button::Middle));
    Input::setMouseButtonState(Button::Right, false);
    EXPECT_FALSE(Input::getMouseButtonPressed(Button::Right));
    EXPECT_EQ(rec->take(), (std::vector<std::string>{"1+", "1+", "1-"}));
    retire(rec);
}

TEST(Input, CursorMovesAreStoredAndDelivered) {
    auto rec = newRecorder();
    Input::addMouseMoveCallback(
        [rec](int x, int y) { rec->add(std::to_string(x) + "," + std::to_string(y)); });
    Input::setCursorPosition(-5, 12);
    EXPECT_EQ(Input::getCursorPosition(), std::make_pair(-5, 12));
    Input::setCursorPosition(-5, 12);
    EXPECT_EQ(rec->take(), (std::vector<std::string>{"-5,12", "-5,12"}));
    retire(rec);
}

// Callbacks run under the hub's lock: deliveries from many threads never overlap.
TEST(Input, DeliveriesFromManyThreadsNeverOverlap) {
    auto inside = std::make_shared<std::atomic<int>>(0);
    auto overlaps = std::make_shared<std::atomic<int>>(0);
    auto delivered = std::make_shared<std::atomic<int>>(0);
    auto active = std::make_shared<std::atomic<bool>>(true);
    auto enter = [=] {
        if (!*active)
            return;
        if (inside->fetch_add(1) != 0)
            ++*overlaps;
        std::this_thread::yield();
        inside->fetch_sub(1);
        ++*delivered;
    };
    Input::addKeyEventCallback([enter](Input::KeyEvent) { enter(); });
    Input::addMouseButtonCallback([enter](Button, bool) { enter(); });
    Input::addMouseMoveCallback([enter](int, int) { enter(); });

    constexpr int kThreads = 6, kEach = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                switch ((t + i) % 3) {
                case 0: Input::pushKeyEvent({i, 0, 0, 0}); break;
                case 1: Input::setMouseButtonState(Button::Left, i % 2 == 0); break;
                default: Input::setCursorPosition(t, i); break;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    *active = false;
    EXPECT_EQ(*delivered, kThreads * kEach);
    EXPECT_EQ(*overlaps, 0);
}

// An empty callable makes delivery throw; the lock is released on the way out. Run in a
// child process, since the empty callback would stay registered for good.
TEST(InputDeathTest, EmptyCallbackThrowsAndReleasesTheLock) {
    EXPECT_EXIT(
        {
            Input::addMouseMoveCallback(std::function<void(int, int)>());
            bool threw = false;
            try {
                Input::setCursorPosition(3, 4);
            } catch (const std::bad_function_call&) {
                threw = true;
            }
            // The position was stored before delivery failed, and the hub is usable.
            bool stored = Input::getCursorPosition() == std::make_pair(3, 4);
            Input::setMouseButtonState(Button::Left, true);
            std::exit(threw && stored && Input::getMouseButtonPressed(Button::Left) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tessarine
