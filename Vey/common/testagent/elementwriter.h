#pragma once
// The agent's answer as JSON text: for each element its entries ("items"), locator,
// properties ("metadata"), rectangle and component name, keys sorted. One writer serves one
// answer: what it learns about a class (its properties in key order, whether it has entries)
// holds while the widgets stay as they are, which they do while an answer is made.
#include "common/testagent/indentedjsonwriter.h"
#include "common/testagent/locatorresolver.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaProperty>

#include <optional>
#include <utility>

class QAction;
class QQuickItem;
class QQuickWindow;

namespace tessarine {

// The text of each enum value met: by its type's id and the value's bits.
using EnumTexts = QHash<std::pair<int, quint64>, QString>;

class ElementWriter {
public:
    explicit ElementWriter(const LocatorResolver& resolver) : resolver_(resolver) {}

    // The whole answer: {"elements": [...], "found": true}, or {"found": false} when there are
    // no objects; with the final line feed.
    void writeAnswer(const QList<QObject*>& objects, QByteArray& out);
    void writeElement(IndentedJsonWriter& json, QObject* object);

private:
    // One key of "metadata": the properties of that name, the one declared last first.
    struct MetadataKey {
        QString name;
        QByteArray escapedName;
        QList<QMetaProperty> properties;
        bool typedText = false;
        bool visible = false;
        bool isQml = false;
        // Whatever it reads, the value is written as null: not read at all.
        bool alwaysNull = false;
    };
    struct ClassProfile {
        QList<MetadataKey> metadata;
        std::optional<QMetaProperty> echoMode;
        bool quickItem = false;
        bool action = false;
        bool hasEntries = false;
    };

    const ClassProfile& profileOf(const QObject* object);
    bool hidesTypedText(const QObject* object, const ClassProfile& profile) const;
    // The metadata object; false when it says "visible": false.
    bool writeMetadata(IndentedJsonWriter& json, QObject* object, const ClassProfile& profile);
    void writeEntries(IndentedJsonWriter& json, const QList<QList<LocatorResolver::ListItem>>& rows,
                      bool hidden) const;
    bool onHiddenQuickWidget(const QQuickItem* item);

    const LocatorResolver& resolver_;
    QHash<const QMetaObject*, ClassProfile> profiles_;
    // For each window of a QQuickWidget: whether a hidden QQuickWidget shows it.
    QHash<const QQuickWindow*, bool> hiddenQuickWindows_;
    bool quickWindowsKnown_ = false;
    EnumTexts enumTexts_;
    // The metadata of the element at hand, laid out before its entries are written.
    QByteArray metadata_;
};

} // namespace tessarine
