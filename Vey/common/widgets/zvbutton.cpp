/*
 * Draws a push button's icon in several variants from picture files and keeps the icon, the fixed
 * size and the style sheet properties in step with the text size. The setters store paths, colours
 * or sizes in the private object, then redraw: updateIconVariant asks getIconSizeAndScale for the
 * size, gets each picture from generateIconVariant and hands the icon to setIcon. A changed text
 * size enters through onStyleChange and runs updateSizes. Finished pictures lie in static tables
 * that all buttons share without a lock, so this work belongs on the GUI thread.
 */
#include "common/widgets/zvbutton.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtGui/QFocusEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>

namespace tessarine {

class ZvButtonPrivate {
public:
    QIcon icon;
    FontSize fontSize = Medium;
    // A text size without an entry falls back to the picture's own size times the text scale.
    QMap<FontSize, QSize> iconSizes;
    QMap<FontSize, QSize> fixedSizes;
    QMap<QIcon::Mode, QString> onPaths;
    QMap<QIcon::Mode, QString> offPaths;
    QSize naturalIconSize;
    // Invalid until set, which leaves the normal picture in the file's own colours.
    QColor defaultColor;
    QColor focusColor{0x299BF0};
    QColor disabledColor{0x616D75};
};

namespace {

// The icon file drawn at one pixel size. Buttons share their icons, and every size or colour
// change draws all variants again: an SVG is read and drawn once per size, not per button.
QPixmap plainIconPicture(const QString& path, int width, int height) {
    // QPixmapCache serves the whole application, so the prefix keeps these keys apart from others.
    // It may drop entries at any time; the picture is then drawn again.
    const QString key = QStringLiteral("ZvButton:%1:%2x%3").arg(path).arg(width).arg(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QIcon(path).pixmap(QSize(width, height), QIcon::Normal, QIcon::Off);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QMap<FontSize, QSize> sameSizeForAllButtonTextSizes(const QSize& size) {
    return {{Small, size}, {Medium, size}, {Large, size}, {Huge, size}};
}

} // namespace

ZvButton::ZvButton(const QString& icon, const QString& text, QWidget* parent)
    : QPushButton(text, parent), d(std::make_unique<ZvButtonPrivate>()) {
    // init comes first: it reads the text size that the drawing in setDefaultIcon scales by.
    init();
    setDefaultIcon(icon, QString());
    updateSizes();
}

ZvButton::ZvButton(const QString& icon, QWidget* parent)
    : QPushButton(parent), d(std::make_unique<ZvButtonPrivate>()) {
    init();
    setDefaultIcon(icon, QString());
    updateSizes();
}

ZvButton::ZvButton(QWidget* parent) : QPushButton(parent), d(std::make_unique<ZvButtonPrivate>()) {
    init();
    updateSizes();
}

ZvButton::~ZvButton() = default;

void ZvButton::init() {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setMinimumSize(16, 16);
    d->fontSize = configuredFontSize();
    // Without a session configuration the button keeps the text size read above.
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvButton::onStyleChange);
    setCursor(Qt::PointingHandCursor);
    d->focusColor = QColor(0x299BF0);
    d->disabledColor = QColor(0x616D75);
}

void ZvButton::setDefaultIcon(const QString& icon, const QString& offIcon) {
    // Read once for each picture: every player pane has dozens of buttons of a few pictures,
    // and reading one decodes it whole.
    static QHash<QString, QSize> naturalSizes;
    if (icon.isEmpty())
        d->naturalIconSize = QSize();
    else if (const auto known = naturalSizes.constFind(icon); known != naturalSizes.constEnd())
        d->naturalIconSize = *known;
    else
        d->naturalIconSize = *naturalSizes.insert(icon, QImage(icon).size());
    // This also overwrites the disabled paths, so setDisabledIcon has to follow setDefaultIcon or
    // setToggleIcons to last. The natural size must be known by now, as updateIconVariant reads
    // it.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        d->onPaths[mode] = icon;
        d->offPaths[mode] = offIcon.isEmpty() ? icon : offIcon;
        updateIconVariant(mode);
    }
}

void ZvButton::setDisabledIcon(const QString& onIcon, const QString& offIcon) {
    d->onPaths[QIcon::Disabled] = onIcon;
    d->offPaths[QIcon::Disabled] = offIcon;
    updateIconVariant(QIcon::Disabled);
}

void ZvButton::setFocusIcon(const QString& onIcon, const QString& offIcon) {
    d->onPaths[QIcon::Active] = onIcon;
    d->offPaths[QIcon::Active] = offIcon;
    updateIconVariant(QIcon::Active);
}

void ZvButton::setToggleIcons(const QString& onIcon, const QString& offIcon, bool alsoForFocus) {
    setDefaultIcon(onIcon, offIcon);
    if (alsoForFocus)
        setFocusIcon(onIcon, offIcon);
}

void ZvButton::setDefaultColor(const QColor& color) {
    d->defaultColor = color;
    updateIconVariant(QIcon::Normal);
}

void ZvButton::setFocusColor(const QColor& color) {
    // Until setFocusIcon has given a path, no focus picture is drawn; the colour is kept for when
    // it does.
    d->focusColor = color;
    updateIconVariant(QIcon::Active);
}

void ZvButton::setDisabledColor(const QColor& color) {
    d->disabledColor = color;
    updateIconVariant(QIcon::Disabled);
}

void ZvButton::setIconSizes(const QMap<FontSize, QSize>& sizes) {
    d->iconSizes = sizes;
    updateSizes();
}

// A stored size is drawn at scale 1.0, so the icon stops following the text size.
void ZvButton::setIconSizes(const QSize& size) { setIconSizes(sameSizeForAllButtonTextSizes(size)); }

void ZvButton::setFixedSizes(const QMap<FontSize, QSize>& sizes) {
    d->fixedSizes = sizes;
    updateSizes();
}

void ZvButton::setFixedSizes(const QSize& size) { setFixedSizes(sameSizeForAllButtonTextSizes(size)); }

FontSize ZvButton::fontSize() const { return d->fontSize; }

QSize ZvButton::storedIconSize(FontSize size) const { return d->iconSizes.value(size, QSize()); }

QSize ZvButton::storedFixedSize(FontSize size) const { return d->fixedSizes.value(size, QSize()); }

const QIcon& ZvButton::composedIcon() const { return d->icon; }

void ZvButton::updateSizes() {
    updateIconSize();
    updateButtonSize();
    updateTextSize();
}

void ZvButton::updateIconSize() {
    for (QIcon::Mode mode : {QIcon::Active, QIcon::Disabled, QIcon::Normal, QIcon::Selected})
        updateIconVariant(mode);
}

void ZvButton::updateButtonSize() {
    // With no entry for this text size, a fixed size set earlier stays in force.
    const auto fixed = d->fixedSizes.constFind(d->fontSize);
    if (fixed != d->fixedSizes.constEnd())
        setFixedSize(*fixed);
}

void ZvButton::updateTextSize() {
    const QString name = fontSizeName(d->fontSize);
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
}

// Callers multiply the two. For a 16x16 picture and a text scale of 1.5 the icon comes to 24x24;
// with 20x20 stored for that text size it is 20x20 whatever the scale.
std::pair<QSize, double> ZvButton::getIconSizeAndScale() const {
    const auto stored = d->iconSizes.constFind(d->fontSize);
    if (stored != d->iconSizes.constEnd())
        return {*stored, 1.0};
    return {d->naturalIconSize, fontSizeScale(d->fontSize)};
}

void ZvButton::updateIconVariant(QIcon::Mode mode) {
    const auto [size, scale] = getIconSizeAndScale();
    // Two pictures per mode and state, for ordinary and doubled pixel density.
    const QString onPath = d->onPaths.value(mode);
    if (!onPath.isEmpty()) {
        for (double ratio : {1.0, 2.0})
            d->icon.addPixmap(generateIconVariant(onPath, mode, size, scale, ratio), mode, QIcon::On);
    }
    const QString offPath = d->offPaths.value(mode);
    if (!offPath.isEmpty()) {
        for (double ratio : {1.0, 2.0})
            d->icon.addPixmap(generateIconVariant(offPath, mode, size, scale, ratio), mode,
                              QIcon::Off);
    }
    setIcon(d->icon);
    // The modes share one icon size, so setting it with the normal variant is enough;
    // updateIconSize covers that mode too.
    if (mode == QIcon::Normal)
        setIconSize(QSize(qRound(scale * size.width()), qRound(scale * size.height())));
}

QPixmap ZvButton::generateIconVariant(const QString& path, QIcon::Mode mode, const QSize& size,
                                      double scale, double devicePixelRatio) const {
    // Device pixels, fractions cut off: 16 wide at scale 1.5 and ratio 2.0 gives 48.
    const int width = static_cast<int>(size.width() * scale * devicePixelRatio);
    const int height = static_cast<int>(size.height() * scale * devicePixelRatio);
    QColor tint;
    switch (mode) {
    case QIcon::Normal:
        tint = d->defaultColor;
        break;
    case QIcon::Disabled:
        tint = d->disabledColor;
        break;
    case QIcon::Active:
        tint = d->focusColor;
        break;
    // No setter stores a path for this mode, so updateIconVariant never gets here with it.
    case QIcon::Selected: break;
    }
    // Every button of a kind shows the same variants: they share one picture of each, where
    // each button drawing its own took megabytes a player pane. The key set is the
    // program's icons by sizes and tints, so the cache stays small; it is emptied with the
    // application, before which pictures must go.
    static QHash<QString, QPixmap> variants;
    static const bool emptiedWithTheApplication = [] {
        qAddPostRoutine([] { variants.clear(); });
        return true;
    }();
    Q_UNUSED(emptiedWithTheApplication);
    // Everything that changes the picture is in the key: a 48x48 focus variant at ratio 2.0 in the
    // colour 0x299BF0 reads path:48x48@2:ff299bf0, alpha first. An untinted one ends in the bare
    // colon.
    const QString key = QStringLiteral("%1:%2x%3@%4:%5")
                            .arg(path)
                            .arg(width)
                            .arg(height)
                            .arg(devicePixelRatio)
                            .arg(tint.isValid() ? QString::number(tint.rgba(), 16) : QString());
    const auto found = variants.constFind(key);
    if (found != variants.constEnd())
        return *found;
    // Shared with QPixmapCache until changed: painting below detaches this copy, so the plain
    // picture stays untinted for other colours.
    QPixmap pixmap = plainIconPicture(path, width, height);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (tint.isValid() && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn weighs the tint by the alpha already there, so only the drawn shape takes the
        // colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // pixmap.size() counts device pixels but the painter logical units: at ratio 2.0 the
        // rectangle is twice as wide as needed and is clipped.
        painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), tint);
    }
    variants.insert(key, pixmap);
    return pixmap;
}

void ZvButton::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt != TEXT_SIZE)
        return;
    d->fontSize = fontSizeFromVariant(value);
    updateSizes();
}

void ZvButton::mousePressEvent(QMouseEvent* event) {
    // A button that already has keyboard focus gets no new focus event when clicked, so the mark
    // is taken off here.
    setPropertyAndRepolish(this, "keyboardfocus", QStringLiteral("false"));
    QAbstractButton::mousePressEvent(event);
}

void ZvButton::focusInEvent(QFocusEvent* event) {
    // Other reasons, such as a click, a shortcut or the window becoming active again, do not count
    // as keyboard focus.
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    setPropertyAndRepolish(this, "keyboardfocus",
                           byKeyboard ? QStringLiteral("true") : QStringLiteral("false"));
    QPushButton::focusInEvent(event);
}

void ZvButton::focusOutEvent(QFocusEvent* event) {
    setPropertyAndRepolish(this, "keyboardfocus", QStringLiteral("false"));
    QPushButton::focusOutEvent(event);
}

} // namespace tessarine
