/*
 * Tells a popup that closed on a choice from one that was dismissed. Mouse presses and the Return
 * and Enter keys raise one flag, chosen_, while the list is open; hiding the list reads the flag,
 * emits cancelled() if it is still down, and lowers it for the next showing. The text size is
 * applied at construction and again at each TEXT_SIZE change.
 */
#include "common/widgets/zvdropdownlist.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QKeyEvent>

namespace tessarine {

ZvDropdownList::ZvDropdownList(QWidget* parent) : QListView(parent) { init(); }

void ZvDropdownList::init() {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvDropdownList::onStyleChange);
}

void ZvDropdownList::setTextSize(const FontSize& size) {
    textSize_ = size;
    const QString name = fontSizeName(size);
    // A size without a name leaves the property as it was; the size is still stored and the widget
    // still adjusted.
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
    adjustSize();
}

void ZvDropdownList::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

void ZvDropdownList::mousePressEvent(QMouseEvent* event) {
    // Raised before the base class handles the press, so the flag already stands if that handling
    // hides the list.
    chosen_ = true;
    QListView::mousePressEvent(event);
}

void ZvDropdownList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        chosen_ = true;
    QListView::keyPressEvent(event);
}

void ZvDropdownList::showEvent(QShowEvent* event) {
    // The combo box's popup filters the list's keys and chooses on Return and Enter (at the
    // shortcut override) before the list sees them; a filter installed after it runs first.
    removeEventFilter(this);
    installEventFilter(this);
    QListView::showEvent(event);
}

bool ZvDropdownList::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == this && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = currentIndex();
        // On this path the key counts only when there is a current row and it is enabled; on a
        // disabled one, such as a heading, the flag stays as it was.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid() &&
            (current.flags() & Qt::ItemIsEnabled))
            chosen_ = true;
    }
    return QListView::eventFilter(watched, event);
}

void ZvDropdownList::hideEvent(QHideEvent* event) {
    if (!chosen_)
        emit cancelled();
    // Without this reset, a choice made in one showing would silence cancelled() in the next.
    chosen_ = false;
    QListView::hideEvent(event);
}

} // namespace tessarine
