#include "common/testagent/elementwriter.h"

#include "common/testagent/catagent.h"
#include "common/testagent/locatorresolverimpl.h"

#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtGui/QAction>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessarine {

namespace {

bool isTypedTextProperty(QStringView name) {
    return name == u"text" || name == u"displayText" || name == u"selectedText" ||
           name == u"preeditText";
}

// An action in menus none of which is shown is nowhere on screen, whatever its own flag says.
// Actions in no menu (shortcuts, tool buttons) keep their flag.
bool isOnlyInHiddenMenus(const QAction* action) {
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

// Whether QJsonValue::fromVariant makes null of every value the property reads: it has a type
// of its own (not QVariant), not one fromVariant knows, and no text form to fall back on.
// Rectangles, lists of QML children, anchors, palettes: over a third of a whole tree's values,
// some of them made by their getters when first read (an item's anchors and layer).
bool isAlwaysNull(const QMetaProperty& property) {
    const QMetaType type = property.metaType();
    if (!property.isReadable() || !type.isValid() || type == QMetaType::fromType<QVariant>() ||
        (type.flags() & QMetaType::IsEnumeration))
        return false;
    switch (type.id()) {
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
    case QMetaType::QCborValue:
    case QMetaType::QCborArray:
    case QMetaType::QCborMap: return false;
    default: break;
    }
    // For a type it does not know, fromVariant tries the text form alone: a QJSValue (a Text's
    // fontInfo, made anew by each read) or a list of numbers converts to a list, and is null.
    if (QMetaType::canConvert(type, QMetaType::fromType<QString>()))
        return false;
    // And a default value of it, where one can be made, is null indeed.
    if ((type.flags() & QMetaType::NeedsConstruction) && !type.iface()->defaultCtr)
        return false;
    return QJsonValue::fromVariant(QVariant(type)).isNull();
}

void writeRect(IndentedJsonWriter& json, const QRectF& rect) {
    json.beginObject();
    json.name(QLatin1StringView("height"));
    json.value(rect.height());
    json.name(QLatin1StringView("width"));
    json.value(rect.width());
    json.name(QLatin1StringView("x"));
    json.value(rect.x());
    json.name(QLatin1StringView("y"));
    json.value(rect.y());
    json.endObject();
}

// What a property's value became in the metadata.
enum class Written { Nothing, False, Other };

// The value as QJsonValue::fromVariant makes it, under its name; nothing for a value that
// becomes undefined (which a QJsonObject drops). The common types skip the QJsonValue.
Written writeVariant(IndentedJsonWriter& json, QByteArrayView name, const QVariant& value,
                     EnumTexts& enumTexts) {
    const QMetaType type = value.metaType();
    if (type.flags() & QMetaType::IsEnumeration) {
        // fromVariant writes its text, or null for a value without a key. Qt finds the enum by
        // its type's name each time; a whole tree holds some 40,000 of them.
        quint64 bits = 0;
        std::memcpy(&bits, value.constData(), std::min(size_t(type.sizeOf()), sizeof bits));
        auto text = enumTexts.constFind({type.id(), bits});
        if (text == enumTexts.cend())
            text = enumTexts.insert({type.id(), bits}, value.toString());
        json.escapedName(name);
        if (text->isEmpty())
            json.null();
        else
            json.value(QStringView(*text));
        return Written::Other;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        json.escapedName(name);
        json.value(value.toBool());
        return value.toBool() ? Written::Other : Written::False;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        json.escapedName(name);
        json.value(value.toLongLong());
        return Written::Other;
    case QMetaType::ULongLong:
        json.escapedName(name);
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            json.value(value.toLongLong());
        else
            json.value(value.toDouble());
        return Written::Other;
    case QMetaType::Float:
    case QMetaType::Double:
        json.escapedName(name);
        json.value(value.toDouble());
        return Written::Other;
    case QMetaType::QString:
        json.escapedName(name);
        json.value(QStringView(*static_cast<const QString*>(value.constData())));
        return Written::Other;
    default: break;
    }
    const QJsonValue converted = QJsonValue::fromVariant(value);
    if (converted.isUndefined())
        return Written::Nothing;
    json.escapedName(name);
    json.value(converted);
    return converted == QJsonValue(false) ? Written::False : Written::Other;
}

} // namespace

const ElementWriter::ClassProfile& ElementWriter::profileOf(const QObject* object) {
    const QMetaObject* meta = object->metaObject();
    if (auto known = profiles_.constFind(meta); known != profiles_.constEnd())
        return *known;
    ClassProfile profile;
    profile.quickItem = qobject_cast<const QQuickItem*>(object) != nullptr;
    profile.action = qobject_cast<const QAction*>(object) != nullptr;
    profile.hasEntries =
        isListableComponent(object) || isInheritedFrom(object, QStringLiteral("QQuickMenu"));
    if (const int echoMode = meta->indexOfProperty("echoMode"); echoMode >= 0)
        profile.echoMode = meta->property(echoMode);
    // Sorted as a QJsonObject sorts its keys; a name declared again by a subclass is one key,
    // the subclass's value winning unless it reads nothing.
    QMap<QString, MetadataKey> keys;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromUtf8(property.name());
        MetadataKey& key = keys[name];
        key.name = name;
        key.properties.prepend(property);
        key.typedText = isTypedTextProperty(name);
        key.visible = name == u"visible";
    }
    // Always told, whatever a property of that name says.
    MetadataKey& isQml = keys[QStringLiteral("isQml")];
    isQml = MetadataKey{QStringLiteral("isQml"), {}, {}, false, false, true};
    // A hidden action is said to be so even by a class without the property.
    if (profile.action && !keys.contains(QStringLiteral("visible")))
        keys.insert(QStringLiteral("visible"),
                    MetadataKey{QStringLiteral("visible"), {}, {}, false, true, false});
    profile.metadata = keys.values();
    for (MetadataKey& key : profile.metadata) {
        IndentedJsonWriter::appendEscaped(key.escapedName, key.name);
        // The property declared last is read first, and a typed one always reads a value.
        key.alwaysNull = !key.properties.isEmpty() && isAlwaysNull(key.properties.first());
    }
    return *profiles_.insert(meta, std::move(profile));
}

// Line edits and QML text inputs whose echo mode is anything but Normal (0) hide what was
// typed; the agent must not give it away to whichever local process asks.
bool ElementWriter::hidesTypedText(const QObject* object, const ClassProfile& profile) const {
    QVariant echoMode;
    if (profile.echoMode)
        echoMode = profile.echoMode->read(object);
    else if (!object->dynamicPropertyNames().isEmpty())
        echoMode = object->property("echoMode");
    return echoMode.isValid() && echoMode.toInt() != 0;
}

bool ElementWriter::onHiddenQuickWidget(const QQuickItem* item) {
    if (!quickWindowsKnown_) {
        quickWindowsKnown_ = true;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* quickWidget = qobject_cast<QQuickWidget*>(widget))
                hiddenQuickWindows_[quickWidget->quickWindow()] |=
                    !quickWidget->testAttribute(Qt::WA_WState_Visible);
    }
    return hiddenQuickWindows_.value(item->window());
}

bool ElementWriter::writeMetadata(IndentedJsonWriter& json, QObject* object,
                                  const ClassProfile& profile) {
    auto* item = profile.quickItem ? static_cast<QQuickItem*>(object) : nullptr;
    auto* action = profile.action ? static_cast<QAction*>(object) : nullptr;
    const bool hideText = hidesTypedText(object, profile);
    bool hidden = false;
    json.beginObject();
    for (const MetadataKey& key : profile.metadata) {
        if (key.isQml) {
            json.escapedName(key.escapedName);
            json.value(item != nullptr);
            continue;
        }
        if (hideText && key.typedText)
            continue;
        if (key.alwaysNull && !key.visible) {
            json.escapedName(key.escapedName);
            json.null();
            continue;
        }
        QVariant value;
        for (const QMetaProperty& property : key.properties) {
            value = property.read(object);
            if (value.metaType().isValid())
                break;
        }
        if (key.visible) {
            // A QML item on a page whose QQuickWidget is hidden says it is visible; it is not.
            // Nor is an action only in menus that are not shown.
            if ((item && value.metaType().isValid() && onHiddenQuickWidget(item)) ||
                (action && isOnlyInHiddenMenus(action))) {
                json.escapedName(key.escapedName);
                json.value(false);
                hidden = true;
                continue;
            }
        }
        if (!value.metaType().isValid())
            continue;
        const Written written = writeVariant(json, key.escapedName, value, enumTexts_);
        if (key.visible)
            hidden = written == Written::False;
    }
    json.endObject();
    return !hidden;
}

void ElementWriter::writeEntries(IndentedJsonWriter& json,
                                 const QList<QList<LocatorResolver::ListItem>>& rows,
                                 bool hidden) const {
    json.beginArray();
    for (const QList<LocatorResolver::ListItem>& row : rows) {
        json.beginArray();
        for (const LocatorResolver::ListItem& item : row) {
            json.beginObject();
            json.name(QLatin1StringView("enabled"));
            json.value(item.enabled);
            if (!item.location.isEmpty()) {
                json.name(QLatin1StringView("location"));
                json.value(item.location);
            }
            if (item.rect.width() > 0 && item.rect.height() > 0) {
                json.name(QLatin1StringView("position"));
                writeRect(json, item.rect);
            }
            json.name(QLatin1StringView("selected"));
            json.value(item.selected);
            if (!item.values.isEmpty()) {
                json.name(QLatin1StringView("values"));
                json.beginObject();
                for (auto it = item.values.cbegin(); it != item.values.cend(); ++it) {
                    json.name(QStringView(it.key()));
                    json.value(it.value().toString());
                }
                json.endObject();
            }
            json.name(QLatin1StringView("visible"));
            json.value(item.visible && !hidden);
            json.endObject();
        }
        json.endArray();
    }
    json.endArray();
}

void ElementWriter::writeElement(IndentedJsonWriter& json, QObject* object) {
    const ClassProfile& profile = profileOf(object);
    json.beginObject();
    // The entries come first in key order but take the element's visibility from its
    // properties: those are laid out aside, at the level they will be written at.
    metadata_.resize(0);
    IndentedJsonWriter metadataJson(metadata_, json.level());
    const bool visible = writeMetadata(metadataJson, object, profile);
    QList<QList<LocatorResolver::ListItem>> rows;
    if (profile.hasEntries && resolver_.getListedItems(object, rows)) {
        json.name(QLatin1StringView("items"));
        writeEntries(json, rows, !visible);
    }
    json.name(QLatin1StringView("location"));
    json.value(resolver_.getLocator(object));
    json.name(QLatin1StringView("metadata"));
    json.raw(metadata_);
    QRectF rect;
    if (resolver_.getGlobalRect(object, rect)) {
        json.name(QLatin1StringView("position"));
        writeRect(json, rect);
    }
    json.name(QLatin1StringView("type"));
    json.value(resolver_.getComponentName(object));
    json.endObject();
}

void ElementWriter::writeAnswer(const QList<QObject*>& objects, QByteArray& out) {
    IndentedJsonWriter json(out);
    json.beginObject();
    if (!objects.isEmpty()) {
        json.name(QLatin1StringView("elements"));
        json.beginArray();
        for (QObject* object : objects)
            if (object)
                writeElement(json, object);
        json.endArray();
    }
    json.name(QLatin1StringView("found"));
    json.value(!objects.isEmpty());
    json.endObject();
    out.append('\n');
}

} // namespace tessarine
