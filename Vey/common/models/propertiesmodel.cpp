/*
 * Shows the properties of one scene object as table rows and turns edits into writes to the scene.
 * setObject takes a snapshot of the property list and attaches a scene callback, which refreshes
 * the cell of a changed property or rebuilds the snapshot when the list itself has changed. Reads
 * go through that snapshot, so row numbers stay stable between resets. setData converts the edited
 * value to the property's kind, drops it when nothing would change and otherwise passes it to
 * Scene::replaceProperty. A failed conversion stops the edit before the scene is touched.
 */
#include "common/models/propertiesmodel.h"

#include "common/session/scenecallback.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessarine {

namespace {

constexpr int kValueColumn = 1;
// Bit 0 of PropertyInfo::flags.
constexpr int32_t kReadOnlyFlag = 1;

bool isReadOnly(const PropertyInfo* property) { return (property->flags & kReadOnlyFlag) != 0; }

// A whole number of up to 64 bits from any Qt number or decimal text; fractions, values beyond
// 64 bits and other kinds fail rather than being cut to something else.
bool toInteger(const QVariant& value, long long& out) {
    switch (value.typeId()) {
    case QMetaType::Bool: out = value.toBool() ? 1 : 0; return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: out = value.toLongLong(); return true;
    // Unsigned values need their own check: read as signed, 2^63 would wrap to a negative number,
    // so values above 2^63 - 1 are refused.
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<long long>::max()))
            return false;
        out = static_cast<long long>(unsignedValue);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // 2^63 itself is beyond the range; every double below it converts exactly.
        if (!std::isfinite(number) || std::trunc(number) != number || number < -0x1p63 ||
            number >= 0x1p63)
            return false;
        // The range check has to come first, as casting a double outside the range of long long is
        // undefined. 3.0 gives 3, while 3.5, NaN and infinity have been refused by now.
        out = static_cast<long long>(number);
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Only whole decimal text parses: " 42 " gives 42 once trimmed, but "4.0" and empty text
        // fail.
        const long long parsed = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        out = parsed;
        return true;
    }
    default: return false;
    }
}

// Text must be one of four words once trimmed and lowercased, so " TRUE " is true while "2" and
// "yes" fail. Other kinds go through toInteger: the number 2 is true, 0.0 is false, and 0.5 fails
// because it is not whole.
bool toBoolean(const QVariant& value, bool& out) {
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            out = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            out = false;
        else
            return false;
        return true;
    }
    default: {
        long long number = 0;
        if (!toInteger(value, number))
            return false;
        out = number != 0;
        return true;
    }
    }
}

} // namespace

struct PropertiesModel::Private {
    Ref<Object> object;
    Scene* scene = nullptr;
    SceneCallback callback;
    // The rows as the views were last told them: the object's property list when it was set,
    // held so that a custom property removed meanwhile stays readable until the reset.
    std::vector<Ref<PropertyInfo>> rows;

    // Call this between beginResetModel and endResetModel, since it changes the number of rows
    // that views rely on. Without an object the list ends up empty.
    void takeRows() {
        rows.clear();
        if (!object)
            return;
        for (PropertyInfo* property : object->getProperties())
            rows.emplace_back(property);
    }
    // Compares length, order and identity, so a property replaced by another of the same name also
    // counts as a change. Identity is enough because rows hold references: the address of a
    // dropped property cannot be reused by a new one while it is still listed here.
    bool rowsAreLive() const {
        if (!object)
            return rows.empty();
        const std::vector<PropertyInfo*> live = object->getProperties();
        return std::equal(live.begin(), live.end(), rows.begin(), rows.end(),
                          [](PropertyInfo* a, const Ref<PropertyInfo>& b) { return a == b.get(); });
    }
    // The pointer is borrowed from rows, so do not rely on it after the next takeRows. A row
    // outside the list gives null.
    PropertyInfo* rowProperty(int row) const {
        if (row < 0 || row >= static_cast<int>(rows.size()))
            return nullptr;
        return rows[static_cast<size_t>(row)].get();
    }
};

PropertiesModel::PropertiesModel(QObject* parent)
    : QAbstractTableModel(parent), d(std::make_unique<Private>()) {}

// The callback captures this, so it is detached before the members it uses are destroyed.
PropertiesModel::~PropertiesModel() { d->callback.detach(); }

// The old callback is detached before the object is swapped, so it cannot run while object, scene
// and rows disagree. The new one is attached only after the reset has ended, because it may start
// a reset of its own and resets must not nest.
void PropertiesModel::setObject(Object* object, Scene* scene) {
    if (object == d->object.get())
        return;
    beginResetModel();
    d->callback.detach();
    d->object = Ref<Object>(object);
    d->scene = scene;
    d->takeRows();
    endResetModel();
    // Without a scene the properties are still listed, but no changes are followed and setData
    // refuses to write.
    if (!scene)
        return;
    d->callback.attach(scene, [this](Scene*, int count, const SceneChange* changes) {
        for (int i = 0; i < count; ++i) {
            const SceneChange& change = changes[i];
            // Only modifications of the shown object matter. The test sits inside the loop, so one
            // batch can update several cells, or rebuild the rows before a later change looks up
            // its own.
            if (change.type != SceneChangeType::modified || !d->object ||
                change.object != d->object.get())
                continue;
            const int row = indexOf(change.property);
            if (row >= 0) {
                const QModelIndex cell = index(row, kValueColumn);
                Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
            } else if (!d->rowsAreLive()) {
                // A custom property came or went: the rows are no longer the object's.
                beginResetModel();
                d->takeRows();
                endResetModel();
            } else {
                // The rows still match the object, so a reset would not help: the change carries a
                // property that is not in the list, or none at all.
                qWarning() << "Unknown property changed";
            }
        }
    });
}

Object* PropertiesModel::object() const { return d->object.get(); }

Scene* PropertiesModel::scene() const { return d->scene; }

int PropertiesModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent must report no rows; otherwise a view could find
    // the same table again below each cell.
    if (parent.isValid() || !d->object)
        return 0;
    return static_cast<int>(d->rows.size());
}

int PropertiesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PropertiesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !d->object)
        return {};
    const PropertyInfo* property = d->rowProperty(index.row());
    if (!property)
        return {};
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(property->name);
        case Qt::ToolTipRole: return QString::fromStdString(property->description);
        case PropertyRole:
            // The role carries an untyped pointer, which the reader has to cast back to
            // PropertyInfo*. It is borrowed from the rows and should not be kept across a model
            // reset.
            return QVariant::fromValue(static_cast<void*>(const_cast<PropertyInfo*>(property)));
        default: return {};
        }
    }
    if (index.column() != kValueColumn)
        return {};
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(toStr(property->type));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    Variant value;
    if (!d->object->getProperty(property, value))
        return {};
    // Views get text and editors get the typed value, so an Int reaches its editor as a 64-bit
    // number and not as a string.
    if (role == Qt::DisplayRole)
        return QString::fromStdString(value.asString(3));
    return toQVariant(value);
}

Qt::ItemFlags PropertiesModel::flags(const QModelIndex& index) const {
    // Name cells get no flags, so they can be neither selected nor edited. A read-only value keeps
    // the base flags and merely lacks the editable one.
    if (!index.isValid() || index.column() != kValueColumn)
        return Qt::NoItemFlags;
    const PropertyInfo* property = d->rowProperty(index.row());
    if (!property)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!isReadOnly(property))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// The early returns leave scene and views as they were; dataChanged is sent from here only once
// replaceProperty has taken the value. If an Int holds 5 and the text "5" arrives, the first
// comparison sees different kinds and lets it pass; it is then converted to 5 and dropped as equal
// to the current value.
bool PropertiesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!d->object || !index.isValid())
        return false;
    if (data(index, role) == value) {
        qDebug() << "no change";
        return false;
    }
    PropertyInfo* property = d->rowProperty(index.row());
    if (!property || index.column() != kValueColumn || !d->scene)
        return false;
    // The server keeps its read-only values; a local write would only part the replica from it.
    if (isReadOnly(property))
        return false;
    Variant converted;
    if (!fromQVariant(value, property->type, converted)) {
        qDebug() << "Could not convert " << value << " variant";
        return false;
    }
    // The same value in another form (the text a view shows, say) is no change either: it
    // would only go back to the server that sent it.
    Variant current;
    if (d->object->getProperty(property, current) && current.equals(converted)) {
        qDebug() << "no change";
        return false;
    }
    // The pointer names the property both by its PropertyInfo and by its name as a path element,
    // so both have to come from the same row.
    ScenePointer pointer;
    pointer.kind = ScenePointer::Kind::Property;
    pointer.object = d->object.get();
    pointer.property = property;
    pointer.element = PathElement(property->name);
    if (!d->scene->replaceProperty(pointer, converted)) {
        qWarning() << "Could not set property" << QString::fromStdString(property->name);
        return false;
    }
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

PropertyInfo* PropertiesModel::property(const QModelIndex& index) const {
    if (!d->object || !index.isValid())
        return nullptr;
    return d->rowProperty(index.row());
}

int PropertiesModel::indexOf(const QString& name) const {
    if (!d->object)
        return -1;
    // The UTF-8 copy needs a name of its own, because the string_view below points into it.
    const QByteArray utf8 = name.toUtf8();
    const std::string_view wanted(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (size_t row = 0; row < d->rows.size(); ++row)
        if (d->rows[row]->name == wanted)
            return static_cast<int>(row);
    return -1;
}

// Identity decides, not the name. A property that was swapped for one of the same name is
// therefore not found, which is how the scene callback notices that its rows are out of date.
int PropertiesModel::indexOf(const PropertyInfo* property) const {
    if (!property)
        return -1;
    for (size_t row = 0; row < d->rows.size(); ++row)
        if (d->rows[row].get() == property)
            return static_cast<int>(row);
    return -1;
}

// An Int becomes a qlonglong, a kind that toInteger takes back exactly, so the value survives the
// trip to an editor and back.
QVariant PropertiesModel::toQVariant(const Variant& value) {
    switch (value.type()) {
    case VariantType::Bool: return value.asBool();
    case VariantType::Int:
        return QVariant::fromValue(static_cast<qlonglong>(value.as<long long>()));
    case VariantType::Double: return value.as<double>();
    // String and every other kind as its text.
    default: return QString::fromStdString(value.asString());
    }
}

bool PropertiesModel::fromQVariant(const QVariant& value, VariantType type, Variant& out) {
    if (!value.isValid())
        return false;
    switch (type) {
    case VariantType::Bool: {
        bool flag = false;
        if (!toBoolean(value, flag))
            return false;
        out = Variant(flag);
        return true;
    }
    case VariantType::Int: {
        long long number = 0;
        if (!toInteger(value, number))
            return false;
        out = Variant(number);
        return true;
    }
    case VariantType::Double: {
        bool ok = false;
        // Whole numbers and numeric text are accepted too: "2.5" gives 2.5, while "abc" leaves ok
        // false and fails.
        const double number = value.toDouble(&ok);
        if (!ok)
            return false;
        out = Variant(number);
        return true;
    }
    case VariantType::String:
        if (!value.canConvert<QString>())
            return false;
        out = Variant(value.toString().toStdString());
        return true;
    // Kinds other than these four are shown as text by toQVariant but cannot be written back, so
    // an edit of such a cell ends here.
    default: return false;
    }
}

} // namespace tessarine
