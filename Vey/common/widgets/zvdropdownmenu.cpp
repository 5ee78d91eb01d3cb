/*
 * Ties the combo box's size to the text size. sizeHint() looks textSize_ up in sizes_, and both a
 * new map and a TEXT_SIZE change go through setTextSize(), which stores the size, restyles and
 * calls adjustSize(). Both constructors end in init(), which applies the configured size and then
 * listens for changes.
 */
#include "common/widgets/zvdropdownmenu.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QFont>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>

namespace tessarine {

ZvDropdownMenu::ZvDropdownMenu(QAbstractItemModel* model, QWidget* parent) : QComboBox(parent) {
    if (model)
        setModel(model);
    init();
}

ZvDropdownMenu::ZvDropdownMenu(QWidget* parent) : QComboBox(parent) { init(); }

void ZvDropdownMenu::init() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvDropdownMenu::onStyleChange);
    // The colour is set on the widget that holds the list; a sheet without a selector reaches that
    // widget's children too.
    if (QAbstractItemView* popup = view(); popup && popup->parentWidget())
        popup->parentWidget()->setStyleSheet(QStringLiteral("background-color: #08141B;"));
}

void ZvDropdownMenu::setTextSize(const FontSize& size) {
    textSize_ = size;
    const QString name = fontSizeName(size);
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
    adjustSize();
}

void ZvDropdownMenu::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

// A text size missing from the map gets 100 by 24, as does every size until setSizes() is called.
QSize ZvDropdownMenu::sizeHint() const { return sizes_.value(textSize_, QSize(100, 24)); }

void ZvDropdownMenu::setSizes(const QMap<FontSize, QSize>& sizes) {
    sizes_ = sizes;
    // The text size is the same, but the new map may give it another hint, so the widget has to be
    // adjusted again.
    setTextSize(textSize_);
}

void ZvDropdownMenu::setObjectNames(const QString& name) {
    setObjectName(name);
    // With the name "side", the popup list becomes "side-list".
    if (QAbstractItemView* popup = view())
        popup->setObjectName(name + QStringLiteral("-list"));
}

void ZvDropdownMenu::addHeading(const QString& text) {
    auto* standardModel = qobject_cast<QStandardItemModel*>(model());
    // Checked before the item is made, because it has no owner until appendRow() hands it to the
    // model.
    if (!standardModel)
        return;
    auto* item = new QStandardItem(text);
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    item->setData(QStringLiteral("parent"), Qt::AccessibleDescriptionRole);
    QFont font = item->data(Qt::FontRole).value<QFont>();
    font.setWeight(QFont::Bold);
    item->setData(font, Qt::FontRole);
    standardModel->appendRow(item);
}

} // namespace tessarine
