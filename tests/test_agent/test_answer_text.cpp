// The agent's answer is written as text while the tree is read, not built as QJsonObjects and
// laid out by QJsonDocument: it must still be, byte for byte, what QJsonDocument gave. The
// writer against QJsonDocument on strings of every UTF-16 unit, numbers and nested layouts;
// the agent's answer on the wire against the builder it replaced, for a small tree of widgets
// and QML with tricky texts and values.
#include "framed_reply.h"
#include "in_process_patience.h"
#include "support/patience.h"
#include "qml_scene.h"

#include "common/testagent/catagent.h"
#include "common/testagent/indentedjsonwriter.h"
#include "common/testagent/locatorresolverimpl.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaProperty>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtCore/QtEndian>
#include <QtGui/QAction>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtQml/QJSValue>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>

#include <cmath>
#include <limits>

namespace tessarine::test {
namespace {

// One value as QJsonDocument writes it inside an array, without the brackets.
QByteArray qtText(const QJsonValue& value) {
    // A QJsonDocument holds an object or an array, so a bare value is wrapped in an array and the
    // two brackets are cut off: "[true]" is 6 bytes, and mid(1, 4) leaves "true". The layout is
    // compact, so this serves for single values; nested ones are compared as whole documents.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The type of the argument picks the writer's value() overload, so a caller chooses what is tested
// by passing a QString, a QLatin1StringView, a double or a qint64.
template <typename T>
QByteArray writerText(const T& value) {
    QByteArray out;
    IndentedJsonWriter json(out);
    json.value(value);
    return out;
}

TEST(IndentedJsonWriter, StringsOfEveryUtf16UnitAreEscapedAsQtEscapesThem) {
    // The units stand in ascending order, so the surrogates from 0xd800 to 0xdfff are unpaired
    // except where 0xdbff is followed by 0xdc00, which together make one valid pair. One string
    // thus covers plain units, lone surrogates and a pair.
    QString every;
    for (int unit = 0; unit <= 0xffff; ++unit)
        every.append(QChar(char16_t(unit)));
    const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80"); // one character, two units
    const QList<QString> texts = {
        QString(),
        every,
        QStringLiteral("quote \" backslash \\ slash / tab \t line \n return \r"),
        QString::fromUtf8("\x01\x1f\x7f caf\xc3\xa9 \xe2\x82\xac ") + pair,
        // Lone surrogates: a high one at the end, a low one first, the two the wrong way round.
        QString(QChar(0xd800)),
        QString(QChar(0xdc00)) + u'x',
        QString(QChar(0xdc00)) + QChar(0xd800),
        QString(QChar(0xd800)) + pair + QChar(0xd800),
    };
    for (const QString& text : texts) {
        // A trace of 40 units keeps the failure message short; the second text alone has 65536.
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_EQ(writerText(text), qtText(text));
        // Latin-1 names take the same escapes.
        const QByteArray latin1 = text.left(256).toLatin1();
        // toLatin1() loses what Latin-1 cannot hold, so the round trip tells whether the text may
        // be compared in this form. The first 256 units of the long text are U+0000 to U+00FF, all
        // of Latin-1, and pass; the text with the euro sign does not.
        if (QString::fromLatin1(latin1) == text.left(256))
            EXPECT_EQ(writerText(QLatin1StringView(latin1)), qtText(text.left(256)));
    }
}

TEST(IndentedJsonWriter, NumbersAreWrittenAsAQJsonValueHoldsThem) {
    // The values sit around the places where number formatting changes: both zeros, switches
    // between plain and exponent notation, 2^53 (9007199254740992) and its neighbours, and sizes
    // just below and beyond the range of qint64. Infinities and NaN have no JSON number, so Qt
    // writes null for them.
    QList<double> doubles = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             1.5e-7,
                             1e-5,
                             100000.0,
                             1e6,
                             -2e5,
                             123456789012.0,
                             9007199254740991.0,
                             9007199254740992.0,
                             9007199254740994.0,
                             1e16,
                             9.2e18,
                             1.8446744073709552e19,
                             1e21,
                             double(0.1f),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        // Integral and fractional, small and far beyond the integers a double holds.
        const double magnitude = std::pow(10.0, random.bounded(-10, 22));
        // generateDouble() lies in [0, 1), so the value has either sign and at most half the
        // magnitude. The exponent runs from -10 to 21, as the upper bound of bounded() is
        // excluded, which reaches about 5e20.
        const double value = (random.generateDouble() - 0.5) * magnitude;
        // The rounded twin tests integral doubles of the same size; small negative values round to
        // -0.0. The loop adds 4000 values to the list above.
        doubles << value << std::round(value);
    }
    for (double value : doubles) {
        SCOPED_TRACE(value);
        EXPECT_EQ(writerText(value), qtText(QJsonValue(value)));
    }
    // Integers are tested apart from doubles because a QJsonValue made from a qint64 keeps all its
    // digits. 9007199254740993 is 2^53 + 1, which a double cannot hold: a writer going through
    // double would end it in 992.
    for (qint64 value : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max(), qint64(9007199254740993)}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(writerText(value), qtText(QJsonValue(value)));
    }
}

TEST(IndentedJsonWriter, NestedValuesAreLaidOutAsQJsonDocumentIndentsThem) {
    // QJsonObject keeps its members sorted by key, whatever the order here: emptyArray,
    // emptyObject, the name with the umlaut, rows. The streamed half of the test has to write them
    // in that order itself.
    const QJsonObject document{
        {QStringLiteral("emptyObject"), QJsonObject()},
        {QStringLiteral("emptyArray"), QJsonArray()},
        {QStringLiteral("rows"),
         QJsonArray{QJsonArray{}, QJsonArray{1, 2.5, QStringLiteral("x")},
                    QJsonObject{{QStringLiteral("a"), QJsonValue()},
                                {QStringLiteral("b"), QJsonObject{{QStringLiteral("c"), true}}}}}},
        {QString::fromUtf8("n\xc3\xa4me \"q\""), false},
    };
    QByteArray written;
    IndentedJsonWriter json(written);
    json.value(QJsonValue(document));
    // QJsonDocument ends its indented text with a line feed. The writer is used for a value at any
    // depth and leaves that to its caller.
    written.append('\n');
    EXPECT_EQ(written.toStdString(),
              QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString());

    // The same members one by one, and an object laid out aside at the level it goes to.
    QByteArray aside;
    QByteArray streamed;
    IndentedJsonWriter outer(streamed);
    outer.beginObject();
    outer.name(QLatin1StringView("emptyArray"));
    outer.beginArray();
    outer.endArray();
    outer.name(QLatin1StringView("emptyObject"));
    // The level is taken after outer.beginObject(), so the aside writer starts at the depth of the
    // outer object's members. Text begun at another level would carry the wrong indentation once
    // it is put in.
    IndentedJsonWriter asideJson(aside, outer.level());
    asideJson.beginObject();
    asideJson.endObject();
    // The finished text stands as the value of the name written just before, so raw() has to
    // follow name() as value() would.
    outer.raw(aside);
    outer.name(QString::fromUtf8("n\xc3\xa4me \"q\""));
    outer.value(false);
    outer.name(QLatin1StringView("rows"));
    // rows goes in as a ready QJsonValue, which checks that a nested value given whole is indented
    // from the current level and not from zero.
    outer.value(document[QStringLiteral("rows")]);
    outer.endObject();
    streamed.append('\n');
    EXPECT_EQ(streamed.toStdString(),
              QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString());
}

// --- The builder the agent had before it wrote its answer as text, kept as the reference. ---

bool referenceHidesTypedText(const QObject* object) {
    // An object without an echoMode property gives an invalid QVariant and hides nothing. 0 is the
    // normal mode of both QLineEdit and the QML TextInput; any other mode counts as hiding,
    // Password as well as NoEcho.
    const QVariant echoMode = object->property("echoMode");
    return echoMode.isValid() && echoMode.toInt() != 0;
}

// Names are compared whole, so other properties of a password field, such as its placeholder text,
// are still told.
bool referenceIsTypedTextProperty(const char* name) {
    static const QByteArrayList names = {"text", "displayText", "selectedText", "preeditText"};
    return names.contains(QByteArray(name));
}

// A QQuickWidget draws its items through a QQuickWindow of its own, and the items' visible
// property does not follow the widget being hidden. This maps such a window to true when its
// widget is not shown; operator[] starts a new entry at false, so |= is well defined. A window
// that is absent from the map counts as not hidden in the lookup.
QHash<const QQuickWindow*, bool> referenceHiddenQuickWindows() {
    QHash<const QQuickWindow*, bool> windows;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* quickWidget = qobject_cast<QQuickWidget*>(widget))
            windows[quickWidget->quickWindow()] |=
                !quickWidget->testAttribute(Qt::WA_WState_Visible);
    return windows;
}

// One visible menu settles the answer as false. An action in no menu also gives false, as for one
// that sits in a toolbar alone, so true means at least one menu and none of them visible.
bool referenceIsOnlyInHiddenMenus(const QAction* action) {
    bool inMenu = false;
    for (const QObject* associated : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(associated)) {
            if (menu->isVisible())
                return false;
            inMenu = true;
        }
    }
    return inMenu;
}

// The order of the initializers does not reach the output: the object sorts its keys to height,
// width, x, y.
QJsonObject referenceRect(const QRectF& rect) {
    return {{QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("width"), rect.width()},
            {QStringLiteral("height"), rect.height()}};
}

QJsonObject referenceEntry(const LocatorResolver::ListItem& item) {
    QJsonObject entry;
    // An entry without an area has no position member at all, rather than one of zeros. Empty
    // values and an empty location are left out in the same way, while the three flags below are
    // written for any entry.
    if (item.rect.width() > 0 && item.rect.height() > 0)
        entry[QStringLiteral("position")] = referenceRect(item.rect);
    if (!item.values.isEmpty()) {
        QJsonObject values;
        for (auto it = item.values.cbegin(); it != item.values.cend(); ++it)
            values[it.key()] = it.value().toString();
        entry[QStringLiteral("values")] = values;
    }
    if (!item.location.isEmpty())
        entry[QStringLiteral("location")] = item.location;
    entry[QStringLiteral("visible")] = item.visible;
    entry[QStringLiteral("selected")] = item.selected;
    entry[QStringLiteral("enabled")] = item.enabled;
    return entry;
}

// Builds one element in an order that matters: the properties are read first, then visible is
// corrected, and the listed entries take the corrected value.
QJsonObject referenceElement(const LocatorResolverImpl& resolver, QObject* object) {
    QJsonObject element;
    element[QStringLiteral("location")] = resolver.getLocator(object);
    QRectF rect;
    if (resolver.getGlobalRect(object, rect))
        element[QStringLiteral("position")] = referenceRect(rect);
    element[QStringLiteral("type")] = resolver.getComponentName(object);
    QJsonObject metadata;
    const QMetaObject* meta = object->metaObject();
    const bool hideText = referenceHidesTypedText(object);
    // The index runs from the base class to the most derived one, and a later assignment to the
    // same key replaces the earlier. For RedeclaringWidget, caption is first "base caption" and
    // then 42. A redeclared property that reads as invalid is skipped below, so it does not erase
    // the base class's value.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (hideText && referenceIsTypedTextProperty(property.name()))
            continue;
        const QVariant value = property.read(object);
        // A valid value without a JSON form becomes null and keeps its key. An undefined
        // QJsonValue differs: assigning it to a QJsonObject key removes the key, so undefinedJson
        // is missing from the result.
        if (value.metaType().isValid())
            metadata[QString::fromUtf8(property.name())] = QJsonValue::fromVariant(value);
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    // The check for the key keeps the correction from adding a visible member to an item whose
    // properties gave none. It comes after the loop, which would otherwise write the item's own
    // value over it.
    if (item && metadata.contains(QStringLiteral("visible")) &&
        referenceHiddenQuickWindows().value(item->window()))
        metadata[QStringLiteral("visible")] = false;
    auto* action = qobject_cast<QAction*>(object);
    if (action && referenceIsOnlyInHiddenMenus(action))
        metadata[QStringLiteral("visible")] = false;
    // Set after the properties, so a property that happens to be called isQml cannot replace it.
    metadata[QStringLiteral("isQml")] = item != nullptr;
    element[QStringLiteral("metadata")] = metadata;
    QList<QList<LocatorResolver::ListItem>> rows;
    // False from the resolver means no items member; true with no rows gives an empty array. The
    // two stay distinguishable in the answer.
    if (resolver.getListedItems(object, rows)) {
        // A missing visible reads as undefined, which is not equal to false, so such an object
        // leaves its entries' own flags as they are.
        const bool hidden = metadata.value(QStringLiteral("visible")) == QJsonValue(false);
        QJsonArray items;
        for (const QList<LocatorResolver::ListItem>& row : rows) {
            QJsonArray entries;
            for (const LocatorResolver::ListItem& entry : row) {
                QJsonObject json = referenceEntry(entry);
                // Entries of a hidden object are told as hidden whatever the resolver says of
                // them; those of a visible object keep their own flag.
                if (hidden)
                    json[QStringLiteral("visible")] = false;
                entries.append(json);
            }
            items.append(entries);
        }
        element[QStringLiteral("items")] = items;
    }
    return element;
}

// No objects give just found: false. Null pointers in the list are skipped, yet they count for
// found, which looks at the list and not at the elements written.
QByteArray referenceAnswer(const QList<QObject*>& objects) {
    LocatorResolverImpl resolver;
    QJsonObject response;
    response[QStringLiteral("found")] = !objects.isEmpty();
    if (!objects.isEmpty()) {
        QJsonArray elements;
        for (QObject* object : objects)
            if (object)
                elements.append(referenceElement(resolver, object));
        response[QStringLiteral("elements")] = elements;
    }
    return QJsonDocument(response).toJson(QJsonDocument::Indented);
}

// --- A small tree with tricky texts and values. ---

QString trickyText() {
    // The lone high surrogate is appended as a QChar because UTF-8 has no valid form for it and
    // fromUtf8() would put a replacement character there. The rest needs every kind of escape:
    // quotes, backslash, control characters with and without a short form, and units beyond ASCII.
    return QString::fromUtf8(
               "say \"hi\"\\ \x01\x1f\ttab\nline caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") +
           QChar(0xd800);
}

// Values of many types, and a name declared again by a subclass.
class ValuesWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QVariant nothing READ nothing CONSTANT)
    Q_PROPERTY(QVariantMap map READ map CONSTANT)
    Q_PROPERTY(QStringList words READ words CONSTANT)
    Q_PROPERTY(qulonglong huge READ huge CONSTANT)
    Q_PROPERTY(double million READ million CONSTANT)
    Q_PROPERTY(double tenth READ tenth CONSTANT)
    Q_PROPERTY(double notANumber READ notANumber CONSTANT)
    Q_PROPERTY(float single READ single CONSTANT)
    Q_PROPERTY(QUrl link READ link CONSTANT)
    Q_PROPERTY(QRect box READ box CONSTANT)
    Q_PROPERTY(QChar letter READ letter CONSTANT)
    Q_PROPERTY(QJsonValue undefinedJson READ undefinedJson CONSTANT)
    Q_PROPERTY(QByteArray bytes READ bytes CONSTANT)
    // Null whatever they hold: fromVariant tries only a text form, which these have not.
    Q_PROPERTY(QJSValue script READ script CONSTANT)
    Q_PROPERTY(QList<int> numbers READ numbers CONSTANT)
    // Their keys, or null for a value without one.
    Q_PROPERTY(Mood mood READ mood CONSTANT)
    Q_PROPERTY(Sides sides READ sides CONSTANT)
public:
    enum Mood { Calm = 1, Angry = 2 };
    // Registering the enum lets its value be converted to the name of its key, so Calm is told as
    // "Calm" and not as 1.
    Q_ENUM(Mood)
    enum Side { Left = 1, Right = 2 };
    Q_DECLARE_FLAGS(Sides, Side)
    Q_FLAG(Sides)

    using QWidget::QWidget;
    QString caption() const { return QStringLiteral("base caption"); }
    QVariant nothing() const { return {}; }
    QVariantMap map() const {
        // The tricky text is a key here, so member names inside a nested map are tested for
        // escaping too, and the list mixes a number, a null string and a boolean.
        return {{QStringLiteral("z"), 1}, {trickyText(), QVariantList{1.5, QString(), true}}};
    }
    QStringList words() const { return {QString(), trickyText()}; }
    // 18446744073709551615 is beyond qint64, so it is held as a double and comes out rounded as
    // 18446744073709552000, the text looked for at the end of the test.
    qulonglong huge() const { return std::numeric_limits<qulonglong>::max(); }
    double million() const { return 1e6; }
    double tenth() const { return 0.1; }
    double notANumber() const { return std::numeric_limits<double>::quiet_NaN(); }
    // Widened to double, 0.1f is not the double 0.1, so this member has other digits than tenth.
    float single() const { return 0.1f; }
    QUrl link() const { return QUrl(QStringLiteral("http://example.invalid/a b?q=\"x\"")); }
    QRect box() const { return QRect(1, 2, 3, 4); }
    QChar letter() const { return QChar(u'\u00e9'); }
    QJsonValue undefinedJson() const { return QJsonValue(QJsonValue::Undefined); }
    QByteArray bytes() const { return QByteArray("b\"y\x01tes"); }
    QJSValue script() const { return QJSValue(QStringLiteral("text")); }
    QList<int> numbers() const { return {1, 2}; }
    Mood mood() const { return mood_; }
    Sides sides() const { return sides_; }

protected:
    Mood mood_ = Calm;
    // Starting from Sides(Left) makes this a flags value of 3, told as "Left|Right". Left | Right
    // on the bare enumerators would be an int, which does not convert to Sides here.
    Sides sides_ = Sides(Left) | Right;
};

class RedeclaringWidget : public ValuesWidget {
    Q_OBJECT
    // Read first and winning; where it reads nothing, the base class's value is told.
    Q_PROPERTY(int caption READ number CONSTANT)
    Q_PROPERTY(QVariant nothing READ nothing CONSTANT)
public:
    // Values of the same enum types as the base class's instance, one without a key.
    explicit RedeclaringWidget(QWidget* parent) : ValuesWidget(parent) {
        mood_ = Mood(7);
        sides_ = Right;
    }
    int number() const { return 42; }
};

// The agent on a port of its own; one request on the wire gives the body.
class AnswerText : public ::testing::Test {
protected:
    // Opens a new connection for each request. The agent runs in this same thread and can answer
    // because readFramed() runs the event loop while it waits; a blocking read would starve it. A
    // failed read is recorded, and what did arrive is still returned.
    QByteArray ask(const QByteArray& request) {
        // The agent is made with 0 instead of a fixed port, so the port in use has to be asked of
        // its server.
        auto* server = agent.findChild<QTcpServer*>();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        EXPECT_TRUE(socket.waitForConnected(kPatienceMs));
        socket.write(request);
        QByteArray body;
        EXPECT_TRUE(readFramed(socket, body)) << request.toStdString();
        return body;
    }

    CatAgent agent{nullptr, 0};
};

// Builds the tree, waits until it has settled, then compares the agent's bytes with those of the
// former builder for several locators. Anything that changes the tree between the two readings
// would show up as a difference, so whatever is made lazily has to exist before the loop.
TEST_F(AnswerText, WholeTreeIsWhatTheFormerBuilderGave) {
    // The window owns the widgets made below through their parent, so none is deleted by hand.
    // Being local, it is gone before the fixture's agent.
    QWidget window;
    window.setObjectName(QStringLiteral("answerWindow"));
    window.setWindowTitle(trickyText());
    window.setGeometry(40, 30, 640, 480);
    auto* label = new QLabel(trickyText(), &window);
    label->setObjectName(QStringLiteral("trickyLabel"));
    // U+2028 and DEL look like candidates for escaping, but JSON demands it of quotes, backslashes
    // and the units below U+0020.
    label->setToolTip(QString::fromUtf8("\xe2\x80\xa8\x7f"));
    auto* empty = new QLineEdit(&window); // no name, no text
    empty->setGeometry(0, 40, 100, 20);
    // The same secret is used here and in the QML field, so one search at the end covers both the
    // widget and the item.
    auto* password = new QLineEdit(QStringLiteral("s3cret"), &window);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    auto* combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("choices"));
    combo->addItems({trickyText(), QString(), QStringLiteral("plain")});
    // Its popup is made when first asked for, by the first reading of its entries: made now,
    // the tree is the same for both readings.
    combo->view();
    auto* list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("rows"));
    list->setGeometry(200, 0, 200, 200);
    list->addItems({trickyText(), QStringLiteral("second")});
    // The menu is not shown, so its action is in hidden menus alone and is told as not visible,
    // though the action's own property says true.
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("hiddenMenu"));
    menu->addAction(trickyText())->setObjectName(QStringLiteral("trickyAction"));
    new ValuesWidget(&window);
    auto* redeclaring = new RedeclaringWidget(&window);
    redeclaring->setObjectName(QStringLiteral("redeclaring"));
    auto* scene = new QQuickWidget(&window);
    scene->setObjectName(QStringLiteral("scene"));
    scene->setGeometry(0, 250, 300, 200);
    std::string error;
    ASSERT_NE(showQml(*scene,
                      "import QtQuick\nimport QtQuick.Controls\n"
                      "Item { objectName: \"qmlRoot\"; width: 300; height: 200\n"
                      "  property var anything: ({\"k\": [1, \"two\", null]})\n"
                      "  Text { objectName: \"qmlText\"; text: \"q\\\"uote\\n\\u00e9\\u0001\" }\n"
                      "  TextField { objectName: \"qmlPassword\"; text: \"s3cret\";"
                      " echoMode: TextInput.Password; x: 0.5; y: 1e6 }\n"
                      "  ListView { objectName: \"qmlList\"; y: 40; width: 300; height: 100\n"
                      "    Accessible.role: Accessible.List\n"
                      "    model: [\"A \\\"b\\\"\", \"\"]\n"
                      "    delegate: Rectangle { width: 300; height: 30\n"
                      "      Accessible.role: Accessible.ListItem; Accessible.name: modelData }\n"
                      "  }\n"
                      "}\n",
                      error),
              nullptr)
        << error;
    // A page whose QQuickWidget is hidden: its items are not visible, whatever they say.
    auto* hiddenScene = new QQuickWidget(&window);
    hiddenScene->setObjectName(QStringLiteral("hiddenScene"));
    ASSERT_NE(showQml(*hiddenScene,
                      "import QtQuick\nRectangle { objectName: \"hiddenPage\"; width: 10;"
                      " height: 10 }\n",
                      error),
              nullptr)
        << error;
    // An explicit hide() before window.show() matters: showing a parent also shows those children
    // that were not hidden explicitly.
    hiddenScene->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* qmlList = window.findChild<QQuickWidget*>(QStringLiteral("scene"))
                        ->rootObject()
                        ->findChild<QQuickItem*>(QStringLiteral("qmlList"));
    ASSERT_NE(qmlList, nullptr);
    auto* content = qmlList->property("contentItem").value<QQuickItem*>();
    // A ListView creates its delegates some time after loading. Reading before both entries of the
    // model are there could give the agent and the reference different trees.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->childItems().size() >= 2; }, kPatienceMs));

    // These cover a single widget, many objects at once, an object that is no widget, and a
    // locator that finds nothing.
    for (const char* path :
         {"//answerWindow", "//answerWindow/*", "/trickyAction", "//answerWindow//noSuchChild"}) {
        SCOPED_TRACE(path);
        const QByteArray body =
            ask(QJsonDocument(QJsonObject{{QStringLiteral("path"), QLatin1String(path)}}).toJson());
        // Nothing changed the tree in between: the same objects, read the former way.
        const QByteArray expected =
            referenceAnswer(LocatorResolverImpl().find(QLatin1String(path)));
        EXPECT_EQ(body.size(), expected.size());
        if (body != expected) {
            // The first difference, for the reader of the failure.
            qsizetype at = 0;
            // When one text is the beginning of the other, the loop stops at the end of the
            // shorter one, and that is the place reported.
            while (at < body.size() && at < expected.size() && body[at] == expected[at])
                ++at;
            ADD_FAILURE() << "differs at " << at << ":\n"
                          << body.mid(std::max<qsizetype>(0, at - 200), 400).toStdString()
                          << "\n--- expected ---\n"
                          << expected.mid(std::max<qsizetype>(0, at - 200), 400).toStdString();
        }
    }
    // The tree had what the comparison is about.
    const QByteArray whole = ask("{\"path\": \"//answerWindow/*\"}");
    // Two answers that both lack a feature would still be equal, so these parts show that the
    // tricky cases took part. "Calm" and "Left|Right" come from ValuesWidget; the null mood, the
    // lone "Right" and the caption 42 come from RedeclaringWidget.
    for (const char* part :
         {"\\u0001", "\\ud800", "\\\"hi\\\"", "\"isQml\": true", "\"items\"", "\"caption\": 42",
          "\"huge\": 18446744073709552000", "\"million\": 1000000", "\"visible\": false",
          "\"mood\": \"Calm\"", "\"mood\": null", "\"sides\": \"Left|Right\"",
          "\"sides\": \"Right\"", "\"script\": null", "\"numbers\": null"})
        EXPECT_TRUE(whole.contains(part)) << part;
    EXPECT_FALSE(whole.contains("s3cret"));
    EXPECT_FALSE(whole.contains("undefinedJson"));
}

} // namespace
} // namespace tessarine::test

#include "test_answer_text.moc"
