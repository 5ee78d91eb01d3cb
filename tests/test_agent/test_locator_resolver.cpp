// The locator resolver on a small tree of real widgets and a QML scene: the grammar of
// locators, "[n]" and "*", names and component names, locators built for objects and resolved
// back to them.
#include "message_log.h"

#include "common/testagent/locatorresolverimpl.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

namespace tessarine {

// A widget class of our own namespace, to tell component names with and without it.
class ProbeBar : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace test {
namespace {

template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// form
//   QFrame (unnamed)  -> okButton
//   group (QGroupBox) -> okButton
//   rows              -> row, row, row (QLabel)
//   Upper             (an objectName that begins with a capital)
//   ProbeBar          (unnamed, tessarine::ProbeBar)
//   holder (QObject)  -> hiddenAction (QAction): behind a non-visual object
class LocatorTree : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("form"));
        frame = new QFrame(form.get());
        ok1 = named(new QPushButton(QStringLiteral("OK"), frame), "okButton");
        group = named(new QGroupBox(form.get()), "group");
        ok2 = named(new QPushButton(QStringLiteral("OK"), group), "okButton");
        rows = named(new QWidget(form.get()), "rows");
        for (int i = 0; i < 3; ++i)
            row[i] = named(new QLabel(rows), "row");
        upper = named(new QWidget(form.get()), "Upper");
        probe = new ProbeBar(form.get());
        holder = named(new QObject(form.get()), "holder");
        hiddenAction = named(new QAction(holder), "hiddenAction");
    }

    QList<QObject*> find(const QString& path) const { return resolver.find({form.get()}, path); }

    LocatorResolverImpl resolver;
    std::unique_ptr<QWidget> form;
    QWidget* frame = nullptr;
    QObject* ok1 = nullptr;
    QWidget* group = nullptr;
    QObject* ok2 = nullptr;
    QWidget* rows = nullptr;
    QObject* row[3] = {};
    QObject* upper = nullptr;
    QObject* probe = nullptr;
    QObject* holder = nullptr;
    QObject* hiddenAction = nullptr;
};

TEST_F(LocatorTree, LocatorsResolveToTheirObjectsInDepthFirstOrder) {
    struct Case {
        const char* locator;
        QList<QObject*> expected;
    };
    const Case cases[] = {
        {"//form//QFrame//okButton", {ok1}},
        // Text before the first slash and a lone trailing slash are ignored; three slashes
        // act as two.
        {"x//form//QFrame//okButton", {ok1}},
        {"//form//QFrame//okButton/", {ok1}},
        {"///form//QFrame//okButton", {ok1}},
        // "/" searches the candidates and all their descendants, depth first.
        {"//form/okButton", {ok1, ok2}},
        {"/okButton", {ok1, ok2}},
        {"/form", {form.get()}},
        {"//form/QPushButton", {ok1, ok2}},
        {"//form/okButton[0]", {ok1}},
        {"//form/okButton[1]", {ok2}},
        {"//form/okButton[2]", {}},
        {"//form/okButton[99999999999999999999999]", {}},
        {"/QLabel[1]", {row[1]}},
        // Whatever follows "[n]" is ignored; a bracket without digits is no index.
        {"//form//rows//row[2]x", {row[2]}},
        {"//form//rows//row[x]", {row[0], row[1], row[2]}},
        // "*" matches every visual object; the non-visual holder and what is behind it are
        // out of reach.
        {"//*", {form.get()}},
        {"//form//*", {frame, group, rows, upper, probe}},
        {"//form//QFrame//*", {ok1}},
        {"/hiddenAction", {}},
        // A name beginning with a capital is a component name, never an objectName.
        {"//form//Upper", {}},
        {"//form//QWidget", {rows, upper}},
        {"//form//ProbeBar", {probe}},
        {"//noSuchWindow", {}},
        {"//form//rows//[]", {}},
        {"", {}},
        {"abc", {}},
        {"/", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.locator)), c.expected) << c.locator;
}

TEST_F(LocatorTree, LocatorsWithoutSegmentsOrNamesAreLogged) {
    for (const char* locator : {"", "abc", "/"}) {
        MessageLog log;
        EXPECT_TRUE(find(QString::fromUtf8(locator)).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to match locator:")))
            << locator << ": " << log.lines().join('|').toStdString();
    }
    MessageLog log;
    EXPECT_TRUE(find(QStringLiteral("//form//[]")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid identifier \"[]\"")))
        << log.lines().join('|').toStdString();
}

TEST_F(LocatorTree, BuiltLocatorsNameEveryAncestorAndResolveBack) {
    for (QObject* object : QList<QObject*>{ok1, ok2, row[2], probe, group}) {
        const QString locator = resolver.getLocator(object, {form.get()});
        const QList<QObject*> found = find(locator);
        // The three rows share one locator: each resolves to all of them.
        EXPECT_TRUE(found.contains(object)) << locator.toStdString();
    }
    EXPECT_EQ(resolver.getLocator(ok1, {}), QStringLiteral("//form//QFrame//okButton"));
    EXPECT_EQ(resolver.getLocator(probe, {}), QStringLiteral("//form//ProbeBar"));
    // Ancestors of any type give their names, although a search cannot pass them.
    EXPECT_EQ(resolver.getLocator(hiddenAction, {}),
              QStringLiteral("//form//holder//hiddenAction"));
    EXPECT_TRUE(find(resolver.getLocator(hiddenAction, {})).isEmpty());
    // Non-visual objects get no locator.
    EXPECT_TRUE(resolver.getLocator(holder, {}).isEmpty());
    EXPECT_TRUE(resolver.getLocator(nullptr, {}).isEmpty());
}

TEST_F(LocatorTree, NamespaceIsLeftOutOfComponentNamesUnlessAskedFor) {
    QSignalSpy changed(&resolver, &LocatorResolverImpl::ignoreNamespaceChanged);
    EXPECT_TRUE(resolver.ignoreNamespace());
    EXPECT_EQ(resolver.getComponentName(probe), QStringLiteral("ProbeBar"));
    resolver.setIgnoreNamespace(true);
    EXPECT_EQ(changed.count(), 0);
    resolver.setIgnoreNamespace(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(resolver.getComponentName(probe), QStringLiteral("tessarine::ProbeBar"));
    EXPECT_TRUE(find(QStringLiteral("//form//ProbeBar")).isEmpty());
    EXPECT_EQ(resolver.getLocator(probe, {}), QStringLiteral("//form//tessarine::ProbeBar"));
}

TEST_F(LocatorTree, ApplicationRootsAreTheTopLevelWidgets) {
    // Only what hangs under a top-level widget is found without roots.
    EXPECT_EQ(resolver.find(QStringLiteral("//form//group//okButton")), QList<QObject*>{ok2});
    auto* stray = new QPushButton;
    stray->setObjectName(QStringLiteral("strayButton"));
    EXPECT_EQ(resolver.find(QStringLiteral("/strayButton")), QList<QObject*>{stray});
    delete stray;
    EXPECT_TRUE(resolver.find(QStringLiteral("/strayButton")).isEmpty());
}

TEST(LocatorResolverInterface, IsReachedByItsInterfaceName) {
    LocatorResolverImpl resolver;
    EXPECT_EQ(qobject_cast<LocatorResolver*>(&resolver), static_cast<LocatorResolver*>(&resolver));
    EXPECT_NE(resolver.qt_metacast("LocatorResolver"), nullptr);
    QPushButton button;
    EXPECT_TRUE(isInheritedFrom(&button, QStringLiteral("QAbstractButton")));
    EXPECT_FALSE(isInheritedFrom(&button, QStringLiteral("QComboBox")));
}

// A QML scene in a QQuickWidget: its root item has no QObject parent, a Pane keeps its
// children in a content item of its own, and a type declared in SettingsPanel.qml has a
// generated class name.
class QmlLocatorTree : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile("SettingsPanel.qml", "import QtQuick\n"
                                       "Item { property int extra: 1; width: 50; height: 40 }\n");
        writeFile("Main.qml",
                  "import QtQuick\nimport QtQuick.Controls\n"
                  "Item {\n"
                  "  objectName: \"root\"; width: 300; height: 200\n"
                  "  SettingsPanel { objectName: \"panel\" }\n"
                  "  Pane { objectName: \"page\"; x: 10; y: 20; width: 100; height: 50\n"
                  "    Label { objectName: \"label\"; text: \"Hello\" } }\n"
                  "  Popup { objectName: \"popup\"; x: 30; y: 40; width: 60; height: 30 }\n"
                  "}\n");
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("form"));
        scene = new QQuickWidget(form.get());
        scene->setObjectName(QStringLiteral("scene"));
        scene->setSource(QUrl::fromLocalFile(QString::fromStdString(folder.file("Main.qml"))));
        ASSERT_EQ(scene->status(), QQuickWidget::Ready)
            << (scene->errors().isEmpty() ? std::string()
                                          : scene->errors().first().toString().toStdString());
        root = scene->rootObject();
    }
    void writeFile(const char* name, const char* text) {
        QFile file(QString::fromStdString(folder.file(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QObject* one(const char* locator) const {
        const QList<QObject*> found = resolver.find({form.get()}, QString::fromUtf8(locator));
        return found.size() == 1 ? found.first() : nullptr;
    }

    testing::TempDir folder;
    LocatorResolverImpl resolver;
    std::unique_ptr<QWidget> form;
    QQuickWidget* scene = nullptr;
    QQuickItem* root = nullptr;
};

TEST_F(QmlLocatorTree, RootItemRunsThroughItsQuickWidget) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), nullptr);
    const QString locator = resolver.getLocator(root, {form.get()});
    EXPECT_EQ(locator, QStringLiteral("//form//scene//root"));
    EXPECT_EQ(one(locator.toUtf8().constData()), root);
}

TEST_F(QmlLocatorTree, ControlContentIsReachedWithoutNamingTheContentItem) {
    QObject* label = root->findChild<QObject*>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(one("//form//scene//root//page//label"), label);
    EXPECT_EQ(one("/label"), label);
}

TEST_F(QmlLocatorTree, QmlDeclaredTypesAndPopupsAreFoundByTheirNames) {
    QObject* panel = one("/SettingsPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("panel"));
    EXPECT_TRUE(QString::fromUtf8(panel->metaObject()->className()).contains("_QML"));
    // A popup is a plain object, not an item, yet a visual one.
    QObject* popup = one("/popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isQuickItemType());
    EXPECT_FALSE(resolver.getLocator(popup, {form.get()}).isEmpty());
}

} // namespace
} // namespace test
} // namespace tessarine

#include "test_locator_resolver.moc"
