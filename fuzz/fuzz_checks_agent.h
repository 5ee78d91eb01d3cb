#pragma once
// What the fuzz target of the UI test agent's request reader does with one input (see
// fuzz_checks.h): a request as a test script sends it, read and answered as the agent does,
// over a small window of widgets on the offscreen platform. The agent's sources are compiled
// in from the framework library.
#include "fuzz_checks.h"

#include "common/testagent/elementwriter.h"
#include "common/testagent/locatorresolverimpl.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace glim_fuzz {

// The window the requests look at, made once with the application (offscreen).
struct AgentWindow {
    QWidget* window = nullptr;
    tessarine::LocatorResolverImpl* resolver = nullptr;
};

inline AgentWindow& agentWindow() {
    static AgentWindow made = [] {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "fuzz";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        AgentWindow window;
        window.window = new QWidget;
        window.window->setObjectName(QStringLiteral("mainWindow"));
        auto* layout = new QVBoxLayout(window.window);
        auto* title = new QLabel(QStringLiteral("Title"));
        title->setObjectName(QStringLiteral("title"));
        layout->addWidget(title);
        auto* password = new QLineEdit(QStringLiteral("secret"));
        password->setObjectName(QStringLiteral("password"));
        password->setEchoMode(QLineEdit::Password);
        layout->addWidget(password);
        auto* choices = new QComboBox;
        choices->setObjectName(QStringLiteral("choices"));
        choices->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        layout->addWidget(choices);
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("list"));
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        layout->addWidget(list);
        auto* table = new QTableWidget(2, 2);
        table->setObjectName(QStringLiteral("table"));
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("cell")));
        layout->addWidget(table);
        auto* tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("tabs"));
        for (const char* page : {"first", "second"}) {
            auto* button = new QPushButton(QString::fromLatin1(page));
            button->setObjectName(QStringLiteral("ok"));
            tabs->addTab(button, QString::fromLatin1(page));
        }
        layout->addWidget(tabs);
        auto* menu = new QMenu(window.window);
        menu->setObjectName(QStringLiteral("menu"));
        menu->addAction(QStringLiteral("Open"))->setObjectName(QStringLiteral("open"));
        menu->addAction(QStringLiteral("Close"));
        window.window->show();
        window.resolver = new tessarine::LocatorResolverImpl;
        return window;
    }();
    return made;
}

// The agent's answer to a locator, as the agent makes it.
inline QByteArray agentAnswer(const QList<QObject*>& objects) {
    AgentWindow& window = agentWindow();
    QByteArray answer;
    window.resolver->setSteady(true);
    tessarine::ElementWriter(*window.resolver).writeAnswer(objects, answer);
    window.resolver->setSteady(false);
    return answer;
}

// Whether a locator can name each object from the top of object's chain down to it. A name
// that starts with a lower-case letter is read as an object name, any other as a component
// name: an object whose name (its object name, else its component name) is read the other way
// cannot be found by it. Qt's tab bars name their scroll buttons "ScrollLeftButton", which
// reads as a component name. A name with a slash or a bracket is cut where it stands.
inline bool nameableChain(const QObject* object) {
    const AgentWindow& window = agentWindow();
    for (; object; object = object->parent()) {
        const QString component = window.resolver->getComponentName(object);
        const QString name = object->objectName().isEmpty() ? component : object->objectName();
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('[')) ||
            name.contains(QLatin1Char(']')))
            return false;
        if (name == QLatin1String("*"))
            continue;
        const QChar first = name.front();
        const bool objectName = (first >= QLatin1Char('a') && first <= QLatin1Char('z')) ||
                                (first.unicode() > 0x7f && first.isLower());
        if (objectName ? object->objectName() != name : component != name)
            return false;
    }
    return true;
}

// The request is read as the agent reads it. An answer is JSON that lists as many elements as
// the locator found, "found" saying whether it found any; each element's locator finds that
// element again (a second reading) wherever each name of it can name its object.
// Answering changes nothing in the window.
inline void checkAgentRequest(std::string_view text) {
    AgentWindow& window = agentWindow();
    static const QByteArray whole = agentAnswer({window.window});
    const QJsonDocument request =
        QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())));
    if (request.isNull() || !request.object().contains(QStringLiteral("path")))
        return;
    const QString path = request.object().value(QStringLiteral("path")).toString();
    const QList<QObject*> objects = window.resolver->find(path);
    const QByteArray answer = agentAnswer(objects);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    GLIM_FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    const QJsonObject object = document.object();
    GLIM_FUZZ_CHECK(object.value(QStringLiteral("found")) == QJsonValue(!objects.isEmpty()));
    const QJsonArray elements = object.value(QStringLiteral("elements")).toArray();
    GLIM_FUZZ_CHECK(elements.size() == objects.size());
    for (qsizetype i = 0; i < std::min<qsizetype>(objects.size(), 8); ++i) {
        const QString locator = window.resolver->getLocator(objects[i]);
        GLIM_FUZZ_CHECK(elements[i].toObject().value(QStringLiteral("location")).toString() ==
                        locator);
        if (!locator.isEmpty() && nameableChain(objects[i]))
            GLIM_FUZZ_CHECK(window.resolver->find(locator).contains(objects[i]));
    }
    GLIM_FUZZ_CHECK(agentAnswer({window.window}) == whole);
}

} // namespace glim_fuzz
