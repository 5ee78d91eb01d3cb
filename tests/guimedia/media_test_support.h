#pragma once
// Shared pieces of the GUI media tests: the one session of the program, SDK slots and
// libraries written as JSON, and a recorder of signal names in emission order.
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_slot.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QMetaMethod>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

namespace tessarine::test {

// The session of the whole program, made once.
inline Session* programSession() {
    if (!Session::instance())
        Session::initialize();
    return Session::instance();
}

inline MediaSlot slotFromJson(const std::string& text) {
    Json json;
    EXPECT_TRUE(Json::parseString(text, json)) << text;
    MediaSlot slot;
    EXPECT_TRUE(slot.parseJson(json)) << text;
    return slot;
}

inline Ref<MediaLibrary> libraryFromJson(const std::string& text) {
    Ref<MediaLibrary> library(new MediaLibrary);
    Json json;
    EXPECT_TRUE(Json::parseString(text, json)) << text;
    EXPECT_TRUE(library->parseJson(json)) << text;
    return library;
}

// Every signal of the objects watched, as "prefix.signalName", in emission order.
class SignalLog : public QObject {
    Q_OBJECT
public:
    void watch(QObject* object, const QString& prefix) {
        prefixes_.insert(object, prefix);
        const QMetaObject* meta = object->metaObject();
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                QObject::connect(object, method, this, record);
        }
    }
    // Names without the given prefixes.
    QStringList without(const QStringList& prefixes) const {
        QStringList kept;
        for (const QString& name : names)
            if (!prefixes.contains(name.section(QLatin1Char('.'), 0, 0)))
                kept << name;
        return kept;
    }
    QStringList names;

public Q_SLOTS:
    void record() {
        QObject* from = sender();
        names << prefixes_.value(from) + QLatin1Char('.') +
                     QString::fromLatin1(from->metaObject()->method(senderSignalIndex()).name());
    }

private:
    QHash<QObject*, QString> prefixes_;
};

} // namespace tessarine::test
