#pragma once
// The timecode panel in a main window, on the session connected to the loopback server: its
// QML items found by object name, and the pointer and keys of an operator on them.
#include "timecode_panel_fixture.h"

#include "common/timecode/timecodeview.h"
#include "common/widgets/colors.h"
#include "support/patience.h"

#include <QtGui/QColor>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QMainWindow>

#include <cmath>
#include <memory>

namespace tessarine::test {

class TimecodeViewTest : public TimecodePanelTest {
protected:
    void SetUp() override {
        TimecodePanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The demo show: the generator selected, at 29.97 drop-frame, triggering on.
        ASSERT_TRUE(waitFor([&] {
            return show()->timecodeSource() == QStringLiteral("internal0") &&
                   generator()->timecode().frameRate != 0.0;
        }));
    }
    void TearDown() override {
        window_.reset();
        TimecodePanelTest::TearDown();
    }

    // The panel as the central widget of a main window, loaded and laid out.
    void showView(QSize size = QSize(900, 800)) {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(size);
        view_ = new TimecodeView(window_.get());
        window_->setCentralWidget(view_);
        window_->show();
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* root = this->root();
            return root && root->width() > 0 && runningTimecodeDisplay();
        })) << "the panel did not load";
    }
    QQuickWidget* quick() const { return view_ ? view_->quickWidget() : nullptr; }
    QQuickItem* root() const { return quick() ? quick()->rootObject() : nullptr; }

    // The item of that name in the visual tree, shown or not, then among the QObject children;
    // within another item where the name is not unique in the panel.
    QQuickItem* item(const QString& name, QQuickItem* within = nullptr) const {
        QQuickItem* base = within ? within : root();
        if (!base)
            return nullptr;
        if (QQuickItem* found = search(base, name))
            return found;
        return base->findChild<QQuickItem*>(name);
    }
    static QQuickItem* search(QQuickItem* base, const QString& name) {
        for (QQuickItem* child : base->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = search(child, name))
                return found;
        }
        return nullptr;
    }
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    // The running timecode: the cue rows' timecode cells carry the same object name.
    QQuickItem* runningTimecodeDisplay() const {
        QQuickItem* row = item(QStringLiteral("timecodeRow"));
        return row ? item(QStringLiteral("timecodeDisplay"), row) : nullptr;
    }
    QString runningTimecode() const {
        QQuickItem* display = runningTimecodeDisplay();
        return display ? display->property("text").toString() : QStringLiteral("<none>");
    }
    // Shown on the screen: visible itself and through every parent.
    static bool shown(QQuickItem* item) { return item && item->isVisible(); }

    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(const QString& name) {
        QQuickItem* found = item(name);
        ASSERT_TRUE(shown(found)) << name.toStdString();
        QTest::mouseClick(quick(), Qt::LeftButton, Qt::NoModifier, centreOf(found));
    }
    // Types over a timecode field as an operator does: a click, Return to start, the keys,
    // Return to finish.
    void typeTimecode(const QString& field, const QString& keys) {
        QQuickItem* display = item(field);
        ASSERT_TRUE(shown(display)) << field.toStdString();
        quick()->setFocus();
        // A click on the panel's empty corner takes the focus from any field first.
        QQuickItem* title = item(QStringLiteral("timecodeViewTitle"));
        QTest::mouseClick(quick(), Qt::LeftButton, Qt::NoModifier,
                          title->mapToScene(QPointF(2, 2)).toPoint());
        ASSERT_TRUE(waitFor([&] { return !display->property("hasFocus").toBool(); },
                            tessarine::testing::patienceMs(5000)))
            << field.toStdString() << " keeps the focus";
        QTest::mouseClick(quick(), Qt::LeftButton, Qt::NoModifier, centreOf(display));
        ASSERT_TRUE(waitFor([&] { return display->hasActiveFocus(); },
                            tessarine::testing::patienceMs(5000)))
            << field.toStdString() << " takes no focus";
        QTest::keyClick(quick(), Qt::Key_Return);
        ASSERT_TRUE(display->property("isEditing").toBool()) << field.toStdString();
        for (const QChar key : keys) {
            if (key == QLatin1Char('-'))
                QTest::keyClick(quick(), Qt::Key_Minus);
            else if (key.isDigit())
                QTest::keyClick(quick(), Qt::Key(Qt::Key_0 + key.digitValue()));
        }
        QTest::keyClick(quick(), Qt::Key_Return);
        ASSERT_FALSE(display->property("isEditing").toBool()) << field.toStdString();
    }

    static QColor palette(colors::ColorCode code) { return colors::ColorHelper().color(code); }
    QColor colorOf(const QString& name, const char* property = "color") const {
        QQuickItem* found = item(name);
        return found ? found->property(property).value<QColor>() : QColor();
    }

    // What the server received of one scene property, as link lines.
    std::vector<std::string> propertyWrites(const std::string& path) const {
        std::vector<std::string> lines;
        for (const std::string& line : received("link "))
            if (line.find("\"" + path + "\"") != std::string::npos &&
                line.find(R"("op":"invoke")") == std::string::npos)
                lines.push_back(line);
        return lines;
    }
    void formatIs(const std::string& format, double rate) {
        setShowFormat(format);
        ASSERT_TRUE(waitFor([&] {
            return std::abs(generator()->timecode().frameRate - rate) < 1e-6;
        })) << format;
    }

    std::unique_ptr<QMainWindow> window_;
    TimecodeView* view_ = nullptr;
};

} // namespace tessarine::test
