#include "common/widgets/inspectordelegate.h"

#include "common/widgets/doubleedit.h"
#include "common/widgets/enumedit.h"
#include "common/widgets/intedit.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/variant.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaProperty>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <limits>
#include <optional>

namespace tessarine {

namespace {

// The editor's value right after it was filled, to tell an edit from a mere visit. Read back
// rather than taken from the model: an editor may round or refuse what it is given.
constexpr const char* kFilledValue = "inspectorFilledValue";

const PropertyInfo* propertyOf(const QModelIndex& index) {
    const QModelIndex name = index.column() == 0 ? index : index.siblingAtColumn(0);
    return static_cast<const PropertyInfo*>(name.data(Qt::UserRole).value<void*>());
}

// A declared limit as a whole number; none for an undefined limit or one that is no number,
// so that the editor keeps its full 64-bit range on that side instead of being held at 0.
std::optional<qint64> integerLimit(const Variant& limit) {
    switch (limit.type()) {
    case VariantType::Bool: return limit.asBool() ? 1 : 0;
    case VariantType::Int: return static_cast<qint64>(limit.as<long long>());
    case VariantType::Double: {
        const double number = std::trunc(limit.as<double>());
        if (std::isnan(number))
            return std::nullopt;
        // 2^63 is the first double above the range.
        if (number >= 0x1p63)
            return std::numeric_limits<qint64>::max();
        if (number < -0x1p63)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(number);
    }
    default: return std::nullopt;
    }
}

std::optional<double> decimalLimit(const Variant& limit) {
    switch (limit.type()) {
    case VariantType::Bool: return limit.asBool() ? 1.0 : 0.0;
    case VariantType::Int: return static_cast<double>(limit.as<long long>());
    case VariantType::Double: {
        const double number = limit.as<double>();
        if (std::isnan(number))
            return std::nullopt;
        return number;
    }
    default: return std::nullopt;
    }
}

QMetaProperty userPropertyOf(const QWidget* editor) { return editor->metaObject()->userProperty(); }

void warnNoUserProperty(const QWidget* editor) {
    qWarning() << "No USER property set for " << editor->metaObject()->className();
}

} // namespace

void InspectorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
}

QWidget* InspectorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    const PropertyInfo* property = propertyOf(index);
    if (!property)
        return nullptr;
    if (!property->enums.empty()) {
        auto* edit = new EnumEdit(parent);
        for (const Enum& entry : property->enums)
            edit->addItem(QString::fromStdString(entry.name));
        return edit;
    }
    switch (property->type) {
    case VariantType::Bool: return new QCheckBox(parent);
    case VariantType::Int: {
        // Int is 64 bits wide: a spin box (32 bits) would clip it.
        auto* edit = new IntEdit(QString(), parent);
        if (const std::optional<qint64> min = integerLimit(property->min))
            edit->setMin(*min);
        if (const std::optional<qint64> max = integerLimit(property->max))
            edit->setMax(*max);
        return edit;
    }
    case VariantType::Double: {
        // Keeps every digit of the value, where a spin box rounds to its decimals.
        auto* edit = new DoubleEdit(QString(), parent);
        if (const std::optional<double> min = decimalLimit(property->min))
            edit->setMin(*min);
        if (const std::optional<double> max = decimalLimit(property->max))
            edit->setMax(*max);
        return edit;
    }
    case VariantType::Undefined:
    case VariantType::String:
    case VariantType::IntArray:
    case VariantType::DoubleArray:
    case VariantType::Uuid:
    case VariantType::ByteArray:
    case VariantType::StringArray:
    case VariantType::Color: return new QLineEdit(parent);
    default: return nullptr;
    }
}

void InspectorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QMetaProperty user = userPropertyOf(editor);
    if (!user.isReadable()) {
        warnNoUserProperty(editor);
        return;
    }
    const QVariant value = index.model() ? index.data(Qt::EditRole) : QVariant();
    user.write(editor, value);
    editor->setProperty(kFilledValue, user.read(editor));
}

void InspectorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    const QMetaProperty user = userPropertyOf(editor);
    if (!user.isReadable()) {
        warnNoUserProperty(editor);
        return;
    }
    const QVariant value = user.read(editor);
    if (value == editor->property(kFilledValue))
        return;
    model->setData(index, value, Qt::EditRole);
}

void InspectorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

} // namespace tessarine
