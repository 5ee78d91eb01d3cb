#pragma once
// A session of the test's own whose settings file starts as the test writes it (empty by
// default), with the medium text size, and helpers to reach the take controls' parts by the
// names the test agent uses.
#include "take_settings_file.h"

#include "commands/command_fixture.h"

#include "common/config/configuration.h"
#include "common/player/takecontrols.h"
#include "common/session/session.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/zvedit.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace tessarine::test {

// The names of the choice buttons, as the test agent finds them.
inline const char* const kInpoint = "takeControls-Inpoint-Button";
inline const char* const kCurrent = "takeControls-Current-Button";
inline const char* const kDirectCut = "takeControls-DirectCut-Button";
inline const char* const kCrossfade = "takeControls-Crossfade-Button";
inline const char* const kDip = "takeControls-Dip-Button";
inline const char* const kSwap = "takeControls-Swap-Button";
inline const char* const kCopy = "takeControls-Copy-Button";

inline QAbstractButton* buttonOf(const QWidget& controls, const char* name) {
    return controls.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// The names of the checked buttons, in the order of the constants above.
inline std::vector<std::string> checkedButtons(const QWidget& controls) {
    std::vector<std::string> checked;
    for (const char* name : {kInpoint, kCurrent, kDirectCut, kCrossfade, kDip, kSwap, kCopy})
        if (QAbstractButton* button = buttonOf(controls, name); button && button->isChecked())
            checked.emplace_back(name);
    return checked;
}

inline DoubleEdit* durationOf(const QWidget& controls) {
    return controls.findChild<DoubleEdit*>(QStringLiteral("takeControls-Duration"));
}

// Clicks a button as the operator does.
inline void click(const QWidget& controls, const char* name) {
    QAbstractButton* button = buttonOf(controls, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types a duration into the editor and presses Return.
inline void typeDuration(const QWidget& controls, const QString& text) {
    DoubleEdit* edit = durationOf(controls);
    ASSERT_NE(edit, nullptr);
    QLineEdit* field = edit->lineEdit();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

class TakeControlsTest : public ::testing::Test {
protected:
    void SetUp() override { startSession(""); }
    void TearDown() override { delete session; }

    // A new session over a settings file with that text.
    void startSession(const QByteArray& settings) {
        delete session;
        session = nullptr;
        ASSERT_TRUE(writeSettingsFile(settings));
        openSession();
    }
    // A new session over the file the last one left (as at the program's next start).
    void restartSession() {
        delete session;
        openSession();
    }

    Session* session = nullptr;
    QtWarnings warnings;

private:
    void openSession() {
        session = new Session();
        Session::initializeWith(session);
        session->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Medium));
    }
};

} // namespace tessarine::test
