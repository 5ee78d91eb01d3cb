#pragma once
// JSON text written as it is produced, byte for byte as QJsonDocument::toJson(Indented) lays
// out the same document: four spaces a level, ": " after a name, "{\n<indent>}" for an empty
// object, numbers as a QJsonValue holds and writes them. The agent's whole-tree answer is tens
// of megabytes; building QJsonObjects first and laying them out after took longer than reading
// the tree. The caller writes an object's members in the order it wants them (the agent sorts).
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

class QJsonValue;

namespace tessarine {

class VEY_EXPORT IndentedJsonWriter {
public:
    // Appends to out; level is the indentation of the line the first value starts on.
    explicit IndentedJsonWriter(QByteArray& out, int level = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member's name; its value follows.
    void name(QStringView name);
    void name(QLatin1StringView name);
    // A name already escaped (appendEscaped), for names written over and over.
    void escapedName(QByteArrayView escaped);
    void value(bool value);
    void value(qint64 value);
    void value(int value) { this->value(qint64(value)); }
    // As QJsonValue(double) writes it: an integral value that a double holds exactly as an
    // integer, any other finite one shortest, a non-finite one as null.
    void value(double value);
    void value(QStringView text);
    void value(const QString& text) { value(QStringView(text)); }
    void value(QLatin1StringView text);
    void null();
    // Any JSON value, as QJsonDocument writes it (an undefined one as null).
    void value(const QJsonValue& value);
    // A value another writer laid out, starting at this writer's level; written as it is.
    void raw(QByteArrayView text);

    int level() const { return level_; }

    // The text of a string without its quotes, escaped as Qt escapes it: the two-character
    // escapes, \u00xx for other control characters and \uxxxx for lone surrogates, the rest
    // as UTF-8.
    static void appendEscaped(QByteArray& out, QStringView text);
    static void appendEscaped(QByteArray& out, QLatin1StringView text);

private:
    void beforeValue();
    void afterValue();
    void open(char bracket);
    void close(char bracket);

    QByteArray& out_;
    int level_;
    // For each open object or array, whether it has a member yet.
    std::vector<bool> hasMembers_;
    bool afterName_ = false;
};

} // namespace tessarine
