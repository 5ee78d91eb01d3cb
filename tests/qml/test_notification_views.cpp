// The notification views on the process-wide manager: the pending notification as a popup
// that the operator closes, the counts per type as pills that open the list of all
// notifications, newest first. Texts from outside the program arrive escaped and show as
// text; the views keep styled text for the program's own titles.
#include "qml_test_support.h"
#include "support/patience.h"

#include "common/notifications/notification.h"
#include "common/notifications/notificationdialogwrapper.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationpresenter.h"
#include "common/notifications/notificationstatusbar.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QPushButton>

#include <QtQml/QQmlListReference>
#include <QtQuick/QQuickImageProvider>
#include <QtQuickWidgets/QQuickWidget>

#include <functional>
#include <mutex>

namespace tessarine {
namespace {

using Type = Notification::MessageType;

// The views use this manager unless given another, so what one test raises is visible to the next
// until it is cleared.
NotificationManagerImpl* manager() { return NotificationManagerImpl::instance(); }

// Notes the pictures any text asks of "image://probe/..." (on the picture loader's thread).
class ProbeImages : public QQuickImageProvider {
public:
    // The Image type makes the engine call requestImage() below.
    ProbeImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        {
            // Held only for the append: the loader's thread writes the list while the test's
            // thread reads it.
            std::lock_guard lock(mutex);
            asked << id;
        }
        // A valid picture, so that a request ends as an ordinary successful load.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        if (size)
            *size = image.size();
        return image;
    }
    // Reads and empties under one lock, so no request can slip in between and be lost.
    static QStringList take() {
        std::lock_guard lock(mutex);
        return std::exchange(asked, {});
    }
    // Leaves the record as it is, which suits polling; take() would discard ids at each look.
    static QStringList seen() {
        std::lock_guard lock(mutex);
        return asked;
    }
    // Static, so tests reach the record without a pointer to the provider, which belongs to the
    // engine.
    static inline std::mutex mutex;
    static inline QStringList asked;
};

// Goes depth first through the visual children, which include what views create, and also looks
// beneath a match. The root itself is not tested. Callers take value(0), which is null when
// nothing was found.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name)
                found << child;
            walk(child);
        }
    };
    walk(root);
    return found;
}

// Every test starts with an empty manager and an empty picture record, and fails at its end if the
// QML modules have logged a warning on the way.
class NotificationViews : public ::testing::Test {
protected:
    void SetUp() override {
        manager()->clear();
        // The engine outlives the single test and owns its providers, so the probe is added only
        // once.
        if (!test::engine()->imageProvider(QStringLiteral("probe")))
            test::engine()->addImageProvider(QStringLiteral("probe"), new ProbeImages);
        // Drops ids that an earlier test left in the static record.
        ProbeImages::take();
    }
    void TearDown() override {
        manager()->clear();
        // Counted after the clearing, so that warnings the clearing itself sets off are included.
        EXPECT_EQ(capture.count(QtWarningMsg, "qrc:/QmlModules/"), 0);
    }

    // A member, so it exists before SetUp() runs and is new for each test.
    test::QtMessageCapture capture;

    // Hands back the notification so that a test can accept it, watch it or change its time.
    static QSharedPointer<Notification> raise(Type type, const QString& title,
                                              const QString& details = {}) {
        return manager()->createNotification(type, title, details);
    }

    // Popups that are fully in place (the leaving one fades out for 500 ms).
    static QList<QQuickItem*> popups(QQuickWindow* window) {
        // The fade works on the item around the popup, so the parent's opacity is what tells
        // whether it has arrived; the popup's own says nothing about it.
        QList<QQuickItem*> shown;
        for (QQuickItem* popup : itemsNamed(window->contentItem(), "notification-popup"))
            if (popup->parentItem()->opacity() == 1.0 && popup->parentItem()->isVisible())
                shown << popup;
        return shown;
    }
    // Empty unless exactly one popup is in place. While one leaves and the next rises the answer
    // is empty, so a wait for a title goes on, and after it popups().front() is valid.
    static QString popupTitle(QQuickWindow* window) {
        const auto shown = popups(window);
        return shown.size() == 1 ? shown.front()->property("title").toString() : QString();
    }
};

const QByteArray kPopups =
    "  ZvNotificationPopups { objectName: 'popups'; y: 20 }\n";

// The functions are called through a small QML object, since C++ has no direct way into the
// scripts. Types are passed as plain numbers, as the views do with their messageType.
TEST_F(NotificationViews, ScriptsGiveEachTypeItsColourAndIcon) {
    auto object = test::createQml(
        "import QtQuick\nimport ZvCommon\nQtObject {\n"
        "  function color(type) { return NotificationScripts.getMessageIconColor(type) }\n"
        "  function icon(type) { return NotificationScripts.getMessageIcon(type) }\n"
        "  function background(type) { return NotificationScripts.getMessageBackgroundColor(type) }\n"
        "}\n");
    ASSERT_TRUE(object);
    struct Case {
        int type;
        QColor colour;
        QString icon;
    };
    // The last two rows test the fallback: a number without a type gives black and an empty icon
    // name.
    const Case cases[] = {
        {int(Type::InfoMessage), QColor("#2185D0"), "qrc:/icons/info-18.svg"},
        {int(Type::CheckedMessage), QColor("#00FF7F"), "qrc:/icons/success-18.svg"},
        {int(Type::WarningMessage), QColor("#F2711C"), "qrc:/icons/warning-18.svg"},
        {int(Type::ErrorMessage), QColor("#F64747"), "qrc:/icons/error-18.svg"},
        {7, QColor("black"), ""},
        {-1, QColor("black"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QVariant colour, icon, background;
        // Functions written in QML without types take and return QVariant, so both the argument
        // and the result must be declared as such.
        QMetaObject::invokeMethod(object.get(), "color", Q_RETURN_ARG(QVariant, colour),
                                  Q_ARG(QVariant, c.type));
        QMetaObject::invokeMethod(object.get(), "icon", Q_RETURN_ARG(QVariant, icon),
                                  Q_ARG(QVariant, c.type));
        QMetaObject::invokeMethod(object.get(), "background", Q_RETURN_ARG(QVariant, background),
                                  Q_ARG(QVariant, c.type));
        EXPECT_EQ(colour.value<QColor>(), c.colour) << colour.value<QColor>().name().toStdString();
        EXPECT_EQ(icon.toString(), c.icon);
        // The background is the same for every row, those without a type included.
        EXPECT_EQ(background.value<QColor>(), QColor("#08141B"));
    }
}

// One popup shows at a time. The warning is raised first, yet the error is the one on view, and
// the warning returns when the error is closed.
TEST_F(NotificationViews, PopupShowsTheMostPressingAndClosingBringsTheNext) {
    auto window = test::showWindow(kPopups, 800, 200);
    ASSERT_TRUE(window);
    EXPECT_TRUE(popups(window.get()).isEmpty());

    raise(Type::WarningMessage, "<b>Disk nearly full</b>", "Two minutes left");
    const auto error = raise(Type::ErrorMessage, "<b>Transfer failed</b>", "Connection lost");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()) == "<b>Transfer failed</b>"; }));
    QQuickItem* popup = popups(window.get()).front();
    auto* icon = itemsNamed(popup, "notification-icon").value(0);
    ASSERT_TRUE(icon);
    EXPECT_EQ(test::colourOf(icon, "color"), QColor("#F64747"));
    // The date is compared in the locale's short format, so the test holds under whatever locale
    // it runs.
    EXPECT_EQ(itemsNamed(popup, "notification-date").value(0)->property("text").toString(),
              QDate::currentDate().toString(QLocale().dateFormat(QLocale::ShortFormat)));

    auto* close = itemsNamed(popup, "notification-close").value(0);
    ASSERT_TRUE(close && close->isVisible());
    // A real click at the button's place, so it also fails if something lies over the button or
    // the button is not where it shows.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, test::centreOf(close));
    // Closing has to accept the notification itself, not just hide its popup; the next one follows
    // from that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isAccepted(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()) == "<b>Disk nearly full</b>"; }));

    // Cleared elsewhere: the popup leaves.
    manager()->clear();
    // Looks for the items themselves, as popups() leaves out a fading one and would be empty
    // before the popup is really gone.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return itemsNamed(window->contentItem(), "notification-popup").isEmpty();
    }));
}

TEST_F(NotificationViews, PopupSizesShadowAndTimings) {
    // Both sizes run in one test. Each pass ends with the manager cleared and the popup gone, so
    // the second starts from nothing.
    for (const auto& [size, m] : {std::pair{Medium, 1}, std::pair{Huge, 2}}) {
        SCOPED_TRACE(m);
        test::TextSizeScope scope(size);
        auto window = test::showWindow(kPopups, 1600, 300);
        ASSERT_TRUE(window);
        raise(Type::InfoMessage, "Saved", "Show saved");
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()) == "Saved"; },
                                    tessarine::testing::patienceMs(5000)));
        auto* root = test::item(window.get(), "popups");
        // Only the card scales. The 20 extra pixels are a margin of 10 on each side: 700 + 20 =
        // 720 at multiplier 1 and 1400 + 20 = 1420 at 2.
        EXPECT_EQ(root->width(), 700 * m + 20);
        EXPECT_EQ(root->height(), 70 * m + 20);
        QQuickItem* popup = popups(window.get()).front();
        EXPECT_EQ(popup->width(), 700 * m);
        // The card lies inside the overlay, centred in the shadow's margins: nothing of it is
        // cut off by the widget that takes the root's size.
        const QRectF card = popup->mapRectToItem(root, QRectF(0, 0, popup->width(), popup->height()));
        // At multiplier 1 the card spans 10 to 710 of the root's 720.
        EXPECT_EQ(card.left(), 10);
        EXPECT_EQ(card.right(), root->width() - 10);
        EXPECT_GE(card.top(), 0);
        EXPECT_LE(card.bottom(), root->height());
        EXPECT_EQ(popup->height(), 70 * m);
        EXPECT_EQ(popup->property("radius").toReal(), 6 * m);
        EXPECT_EQ(test::colourOf(popup, "color"), QColor("#08141B"));
        // The border is a grouped property, so its colour is read from the object behind it. The
        // value is ARGB: white with an alpha of 0x29, 41 of 255.
        EXPECT_EQ(popup->property("border").value<QObject*>()->property("color").value<QColor>(),
                  QColor::fromRgba(0x29FFFFFF));

        // The shadow: blur 1.0, half opaque, black, 10 pixels down, beside the popup so that
        // it fades with it.
        auto* shadow = itemsNamed(popup->parentItem(), "notification-shadow").value(0);
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->property("blur").toReal(), 1.0);
        EXPECT_EQ(shadow->opacity(), 0.5);
        EXPECT_EQ(test::colourOf(shadow, "color"), test::palette(colors::Zv_black));
        EXPECT_EQ(shadow->property("offsetY").toReal(), 10);
        EXPECT_EQ(shadow->property("offsetX").toReal(), 0);
        // As siblings under the item that fades, popup and shadow both take its opacity, on top of
        // the shadow's own 0.5.
        EXPECT_EQ(shadow->parentItem(), popup->parentItem());

        // Popups rise in with a fade and a move of 500 ms each...
        auto* list = test::item(window.get(), "notification-popups");
        // Reads the view's add transition and the list of animations in it, so the durations are
        // checked as set and not timed.
        QQmlListReference rise(list->property("add").value<QObject*>(), "animations");
        ASSERT_EQ(rise.count(), 2);
        for (qsizetype i = 0; i < rise.count(); ++i)
            EXPECT_EQ(rise.at(i)->property("duration").toInt(), 500);
        // ...and a closed one sinks out fading: it stays until it has faded.
        QQuickItem* leaving = popup->parentItem();
        // The view destroys the item while the wait below is polling; the guarded pointer turns
        // null then, where a plain one would dangle.
        const QPointer<QQuickItem> guard(leaving);
        bool faded = false;
        manager()->clear();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Only a value strictly between 0 and 1 proves a fade; a popup that vanished at
                // once would pass the wait but leave this false.
                if (guard && guard->opacity() < 1.0 && guard->opacity() > 0.0)
                    faded = true;
                return itemsNamed(window->contentItem(), "notification-popup").isEmpty();
            },
            tessarine::testing::patienceMs(5000)));
        EXPECT_TRUE(faded);
    }
}

// Expects a toggle only where the details have more than one line, and checks what expanding does
// to the popup, its texts and the list around it.
TEST_F(NotificationViews, DetailsWithALineBreakCanBeExpanded) {
    auto window = test::showWindow(kPopups, 800, 300);
    ASSERT_TRUE(window);
    raise(Type::WarningMessage, "Firmware", "Short<br>second line");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()) == "Firmware"; }));
    QQuickItem* popup = popups(window.get()).front();
    auto* toggle = itemsNamed(popup, "notification-expand").value(0);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(popup->state(), "collapsed");
    // Taken before the toggle changes: both heights are needed again further down for the
    // comparison with the newline case.
    const qreal collapsed = popup->height();
    const qreal expanded = popup->property("expandedHeight").toReal();
    EXPECT_GT(expanded, collapsed);
    // The toggle is checked while collapsed, so clearing it expands. Set directly, as the click
    // itself is not under test here.
    toggle->setProperty("checked", false);
    EXPECT_EQ(popup->state(), "expanded");
    // The texts hide while the height moves, and come back once it is there.
    auto* texts = itemsNamed(popup, "notification-text").value(0);
    // Read before the event loop runs again: the state has switched and the texts are hidden, but
    // the height has yet to arrive.
    EXPECT_EQ(texts->opacity(), 0.0);
    EXPECT_NE(popup->height(), expanded);
    // Height first, then texts, which is the order the animation has to keep.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->height() == expanded; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts->opacity() == 1.0; }));
    // The list grows so that the expanded popup fits.
    EXPECT_EQ(test::item(window.get(), "notification-popups")->height(), expanded);

    // Lines apart by a newline (the transfer failures' details) expand alike: one more line.
    manager()->clear();
    raise(Type::ErrorMessage, "Transfer", "From a to b\nConnection lost");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()) == "Transfer"; }));
    QQuickItem* transfer = popups(window.get()).front();
    EXPECT_TRUE(itemsNamed(transfer, "notification-expand").value(0)->isVisible());
    // The first popup gained one line from its line break, so an equal gain here means that the
    // newline counts as exactly one line too. This popup is still collapsed, so its height is the
    // smaller of the two.
    EXPECT_EQ(transfer->property("expandedHeight").toReal() - transfer->height(),
              expanded - collapsed);

    // One short line: no toggle.
    manager()->clear();
    raise(Type::WarningMessage, "Short", "One line");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()) == "Short"; }));
    // The toggle item is there in any case, which keeps value(0) valid; it is just not shown.
    EXPECT_FALSE(itemsNamed(popups(window.get()).front(), "notification-expand").value(0)->isVisible());
}

// Tests the card on its own, without a manager: it only emits a signal, and the property asked
// counts how often.
TEST_F(NotificationViews, CloseAsksToAcceptOnlyWhatIsPending) {
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        auto window = test::showWindow(
            "  ZvNotification { objectName: 'card'; y: 20; width: 600; implicitHeight: 70\n"
            "    title: '<b>Saved</b>'; accepted: " +
                QByteArray(accepted ? "true" : "false") +
                "\n    property int asked: 0; onAcceptRequested: ++asked }\n",
            700, 120);
        ASSERT_TRUE(window);
        auto* card = test::item(window.get(), "card");
        auto* close = itemsNamed(card, "notification-close").value(0);
        ASSERT_TRUE(close);
        const QString logged = "Accepting notification \"<b>Saved</b>\"";
        // The capture lasts for the whole test, so the second pass still holds the line logged by
        // the first. Only the difference counts: 1 - 0 in the first pass, 1 - 1 in the second.
        const int before = capture.count(QtDebugMsg, logged);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, test::centreOf(close));
        // Something that must not happen cannot be waited for, so the pending events are run once
        // and the counts are read then.
        QCoreApplication::processEvents();
        EXPECT_EQ(card->property("asked").toInt(), accepted ? 0 : 1);
        EXPECT_EQ(capture.count(QtDebugMsg, logged) - before, accepted ? 0 : 1);
    }
}

// A server text with markup and a picture, as a caller passes it: escaped, it shows as the
// text it is and nothing is fetched; the program's own bold title stays bold.
TEST_F(NotificationViews, OutsideTextShowsAsTextAndFetchesNothing) {
    // The picture has a name of its own in each text (title, details, raw), so the record tells
    // which text asked for it.
    const QString server = "<b>deck</b><img src=\"image://probe/title\" width=\"90\">";
    auto window = test::showWindow(kPopups, 800, 200);
    ASSERT_TRUE(window);
    manager()->createPlainTextNotification(Type::ErrorMessage, server,
                                           "<i>x</i><img src=\"image://probe/details\">");
    // Waits for any popup and not for a title: the title arrives escaped and would not equal the
    // string passed in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popups(window.get()).isEmpty(); }));
    QQuickItem* popup = popups(window.get()).front();
    auto* title = itemsNamed(popup, "notification-title").value(0);
    ASSERT_TRUE(title);
    // Shown as written: as wide as the same characters in plain text.
    auto plain = test::createQml("import QtQuick\nimport ZvCommon\nText { textFormat: Text.PlainText; "
                                 "font: Styles.zv_h4.font }\n");
    plain->setProperty("text", server);
    // The implicit width is what the text needs, whatever room the popup gives it. Equal widths in
    // the same font mean that the tags were laid out as characters.
    EXPECT_EQ(title->property("implicitWidth").toReal(), plain->property("implicitWidth").toReal());

    // The same text unescaped loads its picture: once the loader has come to it, it has
    // passed the escaped texts without fetching theirs.
    manager()->clear();
    raise(Type::ErrorMessage, "<b>Own</b><img src=\"image://probe/raw\">");
    // seen() keeps the record whole while polling, so the take() below can prove that raw is the
    // only id and that neither title nor details was fetched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ProbeImages::seen().contains("raw"); }));
    EXPECT_EQ(ProbeImages::take(), QStringList{"raw"});
    // The program's own bold title is styled: narrower than its tags written out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupTitle(window.get()).startsWith("<b>Own</b>"); }));
    auto* own = itemsNamed(popups(window.get()).front(), "notification-title").value(0);
    // The same string goes into the plain text, where every character of the tags takes room; the
    // styled title has just the word and a small picture.
    plain->setProperty("text", own->property("text"));
    EXPECT_LT(own->property("implicitWidth").toReal(), plain->property("implicitWidth").toReal());
}

// Follows one set of notifications from the pills to the list, accepting some on the way, to show
// that pills count what is pending while the list keeps everything.
TEST_F(NotificationViews, PillsCountPerTypeAndOpenTheListNewestFirst) {
    auto window = test::showWindow("  ZvNotificationStatusBar { objectName: 'bar' }\n", 400, 100);
    ASSERT_TRUE(window);
    auto* bar = test::item(window.get(), "bar");
    EXPECT_EQ(bar->implicitWidth(), 0) << "no empty box while nothing is pending";

    raise(Type::ErrorMessage, "first error");
    const auto warning = raise(Type::WarningMessage, "a warning");
    raise(Type::InfoMessage, "an info");
    const auto second = raise(Type::ErrorMessage, "second error");
    raise(Type::CheckedMessage, "done");
    // Notifications raised this quickly can carry the same time. A second more makes this one the
    // newest for certain, ahead of the one raised after it.
    second->setDateTime(second->dateTime().addSecs(1));
    using Row = std::pair<int, int>;
    // One row per type, in rising order of type and not of arrival; the two errors, raised apart,
    // fall into one row with a count of 2.
    const QList<Row> expected{Row{int(Type::InfoMessage), 1}, Row{int(Type::CheckedMessage), 1},
                              Row{int(Type::WarningMessage), 1}, Row{int(Type::ErrorMessage), 2}};
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsNamed(bar, "notification-pill").size() == 4; }));
    // In the model's order, left to right.
    QList<QQuickItem*> shown = itemsNamed(bar, "notification-pill");
    // The order of the child items need not be their order on screen, so they are sorted by
    // position.
    std::sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
    QList<Row> rows;
    for (QQuickItem* pill : shown)
        rows << Row{pill->property("messageType").toInt(), pill->property("pending").toInt()};
    EXPECT_EQ(rows, expected);
    // The last after sorting is the error's pill, as the rows above have confirmed.
    QQuickItem* errorPill = shown.back();
    EXPECT_EQ(test::colourOf(errorPill, "color"), QColor("#F64747"));
    EXPECT_EQ(errorPill->width(), 40);
    EXPECT_EQ(errorPill->height(), 18);
    EXPECT_EQ(errorPill->property("radius").toReal(), 9);
    // Each pill takes its 40 pixels and 4 of spacing, the last one too: 4 * 44 = 176.
    EXPECT_EQ(bar->implicitWidth(), 4 * 44);
    EXPECT_EQ(bar->implicitHeight(), 18);

    // This was the only warning, so its pill goes and does not stay with a count of 0.
    warning->setIsAccepted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsNamed(bar, "notification-pill").size() == 3; }));

    // A click opens the list: all of them, newest first, none with a close button.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    // Polled, since the dialog is looked up as a child of the bar and may come only after the
    // click has been handled.
    QQuickWindow* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = bar->findChild<QQuickWindow*>(QStringLiteral("notification-dialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->width(), 650);
    EXPECT_EQ(dialog->height(), 500);
    QList<QQuickItem*> entries;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entries = itemsNamed(dialog->contentItem(), "notification-entry");
        // Five and not four: the accepted warning has left the pills but stays in the list.
        return entries.size() == 5;
    }));
    std::sort(entries.begin(), entries.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    // Had the entries been in order of arrival, "done" would stand first; the time moved forward
    // above puts this one there.
    EXPECT_EQ(entries.front()->property("title").toString(), "second error");
    for (QQuickItem* entry : entries)
        EXPECT_FALSE(itemsNamed(entry, "notification-close").value(0)->isVisible());
    dialog->close();

    // Once every one is closed the bar leaves no empty box behind.
    for (const auto& notification : manager()->notifications())
        notification->setIsAccepted(true);
    // Accepting the remaining four takes away the last three pills, and the bar's width returns to
    // what it was at the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsNamed(bar, "notification-pill").isEmpty(); }));
    EXPECT_EQ(bar->implicitWidth(), 0);
}

// A bar made without a manager falls back to the process-wide one; once given another it must no
// longer follow the first.
TEST_F(NotificationViews, BarTakesAnotherManager) {
    auto bar = test::createQml("import ZvCommon\nZvNotificationStatusBar {}\n");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->property("manager").value<QObject*>(), manager());
    NotificationManagerImpl other;
    // Cast to the base class so that the variant holds the type the property is declared with.
    bar->setProperty("manager", QVariant::fromValue(static_cast<NotificationManager*>(&other)));
    EXPECT_EQ(bar->property("manager").value<QObject*>(), &other);
    raise(Type::ErrorMessage, "on the process-wide manager");
    QCoreApplication::processEvents();
    // Events are run once before this, so a pill wrongly made for the other manager's error would
    // have had its chance to appear.
    EXPECT_EQ(itemsNamed(qobject_cast<QQuickItem*>(bar.get()), "notification-pill").size(), 0);
}

// The overlay over a window: it takes clicks only while a notification is pending, and then
// over the whole popups rectangle.
TEST_F(NotificationViews, PresenterTakesTheMouseOnlyWhileOneIsPending) {
    QWidget window;
    window.resize(900, 300);
    QPushButton beneath(&window);
    // The button fills the window, so whatever the overlay lets through is counted as a click.
    beneath.setGeometry(0, 0, 900, 300);
    int clicks = 0;
    QObject::connect(&beneath, &QPushButton::clicked, [&] { ++clicks; });
    NotificationPresenter presenter(&window);
    EXPECT_EQ(presenter.manager(), manager());
    presenter.raise();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The size is the popups rectangle with nothing pending: 700 + 20 by 70 + 20. It has to be
    // settled first, as the move below uses the height.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.width() == 720 && presenter.height() == 90; }));
    // Centred at the lower edge: (900 - 720) / 2 = 90 from the left and 300 - 90 = 210 from the
    // top.
    presenter.move(90, 300 - presenter.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.testAttribute(Qt::WA_TransparentForMouseEvents); }));
    // Geometry is in the window's coordinates, so the point serves for clicks on the window: about
    // 449, 254, over both overlay and button.
    const QPoint inside = presenter.geometry().center();
    // Sent to the window and not to a widget, so that Qt itself chooses who receives it; that
    // choice is what the attribute changes.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }));

    const auto error = raise(Type::ErrorMessage, "<b>Pending</b>");
    // Waits for the attribute before clicking, as it may follow the notification only after events
    // have run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter.testAttribute(Qt::WA_TransparentForMouseEvents); }));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inside);
    QCoreApplication::processEvents();
    // Still the one click from before: the overlay kept the second for itself, although it did not
    // hit the close button.
    EXPECT_EQ(clicks, 1);

    // Accepting the only pending notification must open the way again without the overlay being
    // hidden or moved.
    error->setIsAccepted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.testAttribute(Qt::WA_TransparentForMouseEvents); }));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks == 2; }));
}

// Setting the manager signals a change only if it differs from the one in place, so repeated calls
// cost the listeners nothing.
TEST_F(NotificationViews, StatusBarWidgetSetsItsManagerOnce) {
    NotificationStatusBar bar;
    ASSERT_TRUE(bar.rootObject());
    EXPECT_EQ(bar.manager(), manager());
    QSignalSpy changed(&bar, &NotificationStatusBar::managerChanged);
    bar.setManager(manager());
    EXPECT_EQ(changed.count(), 0);
    NotificationManagerImpl other;
    bar.setManager(&other);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(bar.manager(), &other);
    bar.setManager(&other);
    EXPECT_EQ(changed.count(), 1);
    // Also takes the bar off the second manager while that still lives: it was declared after the
    // bar and is destroyed before it.
    bar.setManager(manager());
    EXPECT_EQ(changed.count(), 2);
}

// Opens the list without a status bar. The wrapper gives out a general object, so the cast also
// checks that it really is a Quick window.
TEST_F(NotificationViews, WrapperOpensTheList) {
    raise(Type::InfoMessage, "listed");
    NotificationDialogWrapper wrapper;
    wrapper.show();
    auto* dialog = qobject_cast<QQuickWindow*>(wrapper.activeDialog());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->title(), "Notifications");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Exactly one entry, which relies on SetUp() having emptied the shared manager.
        return itemsNamed(dialog->contentItem(), "notification-entry").size() == 1;
    }));
    dialog->close();
}

} // namespace
} // namespace tessarine
