#pragma once
// A session of the test's own (its settings in the run's temporary home, a real INI file) for
// the player page's widgets, with clock time and the medium text size to start from, and the
// Qt warnings logged while a test runs.
#include "commands/command_fixture.h"

#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/widgets/fontsize.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace tessarine::test {

class PlayerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = new Session();
        Session::initializeWith(session);
        configuration()->setValue(TIMECODE_DISPLAY_MODE, 0);
        configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Medium));
    }
    void TearDown() override { delete session; }

    Configuration* configuration() const { return session->configuration(); }
    // The Qt warnings that start with text.
    QStringList warningsStartingWith(const QString& text) const {
        QStringList found;
        for (const QString& line : warnings.lines)
            if (line.startsWith(text))
                found << line;
        return found;
    }

    Session* session = nullptr;
    QtWarnings warnings;
};

} // namespace tessarine::test
