// Actions with tinted disabled icons, the deferred drag and the menu that follows the text size.
#include "widget_test_support.h"

#include "common/widgets/zvaction.h"
#include "common/widgets/zvdrag.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <memory>

namespace tessarine {
namespace {

QColor centreOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state) {
    const QImage image = icon.pixmap(QSize(24, 24), 1.0, mode, state).toImage();
    return image.pixelColor(12, 12);
}

TEST(ZvAction, DisabledIconIsTheSilhouetteInTheChosenColour) {
    ZvAction action(QStringLiteral(":/icons/plus.svg"), QStringLiteral("Add"), nullptr);
    action.setDisabledIcon(QStringLiteral(":/icons/plus.svg"), QColor(0x4C555A));
    EXPECT_EQ(action.text(), QStringLiteral("Add"));
    EXPECT_EQ(centreOf(action.icon(), QIcon::Normal, QIcon::On), QColor(Qt::white));
    EXPECT_EQ(centreOf(action.icon(), QIcon::Disabled, QIcon::Off), QColor(0x4C555A));
    // Transparency of the picture is kept.
    EXPECT_EQ(action.icon().pixmap(QSize(24, 24), 1.0, QIcon::Disabled, QIcon::Off).toImage().pixelColor(0, 0).alpha(), 0);

    ZvAction invisible(QStringLiteral(":/icons/plus.svg"), QStringLiteral("Add"), nullptr);
    invisible.setDisabledIcon(QStringLiteral(":/icons/plus.svg"), QColor(0, 0, 0, 0));
    EXPECT_EQ(centreOf(invisible.icon(), QIcon::Disabled, QIcon::Off).alpha(), 0);
}

std::unique_ptr<QWidget> dragSource() {
    auto widget = std::make_unique<QWidget>();
    widget->resize(50, 50);
    widget->show();
    return widget;
}

ZvDrag* preparedDrag(QWidget* source) {
    auto* drag = new ZvDrag(source);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("media"));
    drag->setMimeData(data);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::white);
    drag->setPixmap(pixmap);
    return drag;
}

// A drag loop that a platform runs is ended the way a person would end it.
void pressEscapeInsideTheDragLoop() {
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &escape);
        });
    });
}

TEST(ZvDrag, StartReturnsAtOnceAndTheDragGoesAwayAfterExec) {
    auto source = dragSource();
    QPointer<ZvDrag> drag = preparedDrag(source.get());
    drag->startDrag(Qt::CopyAction | Qt::MoveAction);
    // The caller may still change the drag's data before it begins.
    ASSERT_TRUE(drag);
    drag->mimeData()->setText(QStringLiteral("changed"));
    pressEscapeInsideTheDragLoop();
    QTRY_VERIFY(drag.isNull());
}

TEST(ZvDrag, DragWithDefaultActionGoesAwayAfterExecToo) {
    auto source = dragSource();
    QPointer<ZvDrag> drag = preparedDrag(source.get());
    drag->startDrag(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    pressEscapeInsideTheDragLoop();
    QTRY_VERIFY(drag.isNull());
}

TEST(ZvDrag, SourceDeletedBeforeTheDragRunsTakesThePendingDragWithIt) {
    // Many views that go away right after preparing a drag: none of the pending drags may run
    // on freed memory when the loop turns.
    for (int round = 0; round < 50; ++round) {
        auto source = dragSource();
        QPointer<ZvDrag> drag = preparedDrag(source.get());
        drag->startDrag(Qt::CopyAction);
        source.reset();
        EXPECT_TRUE(drag.isNull());
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace tessarine
