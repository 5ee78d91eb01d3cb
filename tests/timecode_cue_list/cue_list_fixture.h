#pragma once
// The cue list document in a QQuickWidget on the program's QML engine, over the loopback
// server's cue groups, with ways to find its items (scoped by their card, as object names such
// as "timecodeDisplay" and "cueLabel" repeat in every row and elsewhere in the panel) and to
// act on them as the operator does.
#include "timecode_panel/timecode_panel_fixture.h"

#include "common/shell/uimessagefactory.h"
#include "common/widgets/confirmationdialog.h"
#include "common/shell/qmlmanager.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QAbstractItemModelTester>
#include <QtCore/QSet>
#include <QtWidgets/QLabel>

#include <memory>

namespace tessarine::test {

// Groups 1 and 5 (so a count-based name and the next number differ), group 1 with three cues
// whose start order is 3, 1, 2 (cue 2 has no start time), cue 3 with a valid action; group 5
// switched off and without cues.
inline const QByteArray kCueListGroups = R"({
    "1": {"name": "Show", "active": true, "cues": {
        "1": {"label": "Opening", "timecode": 10.0},
        "2": {"label": "Unset"},
        "3": {"label": "Stop all", "timecode": 2.0, "action": "stop"}}},
    "5": {"name": "Spare", "active": false, "cues": {}}})";

class CueListTest : public TimecodePanelTest {
protected:
    void SetUp() override {
        TimecodePanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startCueGroups(seed(), {1, 5}));
        view_ = std::make_unique<QQuickWidget>(QMLManager::instance()->engine(), nullptr);
        view_->setResizeMode(QQuickWidget::SizeRootObjectToView);
        // The panel's ground, which the list's translucent frames lie on.
        view_->setClearColor(QColor(0x19, 0x24, 0x2B));
        view_->setSource(QUrl(QStringLiteral("qrc:/TimecodeView/qml/CueView.qml")));
        ASSERT_EQ(view_->status(), QQuickWidget::Ready)
            << (view_->errors().isEmpty() ? std::string()
                                          : view_->errors().first().toString().toStdString());
        view_->resize(900, 640);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        // Both cards stand, with group 1's rows laid out.
        ASSERT_TRUE(waitFor([&] { return card(1) && card(5) && row(1, 2); }));
        // Every model the list made, tested while it lives.
        for (QAbstractItemModel* model : models(root()))
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
    }
    void TearDown() override {
        view_.reset();
        TimecodePanelTest::TearDown();
    }

    // The server's cue groups when the list is made: groups 1 and 5.
    virtual QByteArray seed() const { return kCueListGroups; }

    QQuickItem* root() const { return view_ ? view_->rootObject() : nullptr; }
    QQuickWidget* view() const { return view_.get(); }
    // Delegates of views are visual children only: the walk goes through both trees.
    static QQuickItem* find(QQuickItem* from, const QString& name) {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    static QSet<QAbstractItemModel*> models(QQuickItem* from) {
        QSet<QAbstractItemModel*> found;
        for (QAbstractItemModel* model : from->findChildren<QAbstractItemModel*>())
            // Ours only: Qt's own ListModel (the column list) crashes under the tester.
            if (!model->inherits("QQmlListModel"))
                found.insert(model);
        for (QQuickItem* child : from->childItems())
            found.unite(models(child));
        return found;
    }
    // Popups (the menus) live on the window's overlay, beside the root.
    QQuickItem* item(const QString& name) const {
        return view_ ? find(view_->quickWindow()->contentItem(), name) : nullptr;
    }
    QObject* menu(const char* name) const {
        return root() ? root()->findChild<QObject*>(QLatin1String(name)) : nullptr;
    }
    bool menuOpen(const char* name) const {
        QObject* found = menu(name);
        return found && found->property("opened").toBool();
    }
    // The card of a group, by the group's number: the shown one where the list still holds a
    // card it has let go of (hidden, waiting for deletion or reuse) beside the one it made anew.
    QQuickItem* card(qsizetype group) const {
        if (!view_)
            return nullptr;
        QList<QQuickItem*> found;
        findAll(view_->quickWindow()->contentItem(), QStringLiteral("cueGroupDelegate-%1").arg(group),
                found);
        for (QQuickItem* each : found)
            if (each->isVisible())
                return each;
        return found.isEmpty() ? nullptr : found.first();
    }
    static void findAll(QQuickItem* from, const QString& name, QList<QQuickItem*>& found) {
        if (from->objectName() == name)
            found << from;
        for (QQuickItem* child : from->childItems())
            findAll(child, name, found);
    }
    QQuickItem* inCard(qsizetype group, const QString& name) const {
        return find(card(group), name);
    }
    // A row of a group's table (0-based, in the table's order).
    QQuickItem* row(qsizetype group, int tableRow) const {
        return inCard(group, QStringLiteral("cueRow-%1").arg(tableRow));
    }
    QQuickItem* inRow(qsizetype group, int tableRow, const QString& name) const {
        return find(row(group, tableRow), name);
    }
    // The cue numbers of a card's rows, top to bottom.
    QList<qsizetype> shownCues(qsizetype group) const {
        QList<qsizetype> cues;
        for (int r = 0; QQuickItem* shown = row(group, r); ++r)
            if (shown->isVisible())
                cues << shown->property("cueIndex").value<qsizetype>();
        return cues;
    }

    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) const {
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
        ASSERT_NO_FATAL_FAILURE(awaitInsideCard(item));
        QTest::mouseClick(view_.get(), button, modifiers, centreOf(item));
    }
    void doubleClick(QQuickItem* item) const {
        ASSERT_TRUE(item);
        ASSERT_NO_FATAL_FAILURE(awaitInsideCard(item));
        QTest::mouseDClick(view_.get(), Qt::LeftButton, {}, centreOf(item));
    }
    // A card grows and shrinks in an animation and clips its rows: an item is clicked once its
    // card shows it.
    static void awaitInsideCard(QQuickItem* item) {
        QQuickItem* card = item;
        while (card && !card->objectName().startsWith(QLatin1String("cueGroupDelegate-")))
            card = card->parentItem();
        if (!card)
            return;
        ASSERT_TRUE(waitFor([&] {
            const QRectF shown =
                item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height()));
            return QRectF(0, 0, card->width(), card->height()).contains(shown);
        })) << item->objectName().toStdString()
            << " is not shown by its card";
    }
    void typeText(const QString& text) const {
        QTest::keyClick(view_.get(), Qt::Key_Home);
        QTest::keyClick(view_.get(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(view_.get(), text);
        QTest::keyClick(view_.get(), Qt::Key_Return);
    }

    static UIMessageFactory* messages() {
        return QMLManager::instance()
            ->engine()
            ->rootContext()
            ->contextProperty(QStringLiteral("uimessages"))
            .value<UIMessageFactory*>();
    }
    // The text of a confirmation dialog's question.
    static QString questionOf(ZvDialog* dialog) {
        QString longest;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().size() > longest.size())
                longest = label->text();
        return longest;
    }

    std::unique_ptr<QQuickWidget> view_;
};

} // namespace tessarine::test
