/*
 * Builds a scrollable page whose accordion holds a single item with the back panel's picture.
 * ChassisItem follows the provider's address, while ChassisView follows the configured text size
 * and turns it into a minimum width. Both read the current value once while being constructed and
 * then rely on change signals. Without a session the widgets are still built, but they show no
 * address and no width is set.
 */
#include "common/outputs/chassisview.h"

#include "common/config/configuration.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/widgets/accordion.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvlabel.h"

#include <QtSvg/QSvgRenderer>
#include <QtSvgWidgets/QSvgWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {
namespace {

// Keeps the back panel's proportions at any width: its height follows the width.
class BackPanelPicture : public QSvgWidget {
public:
    // Layouts use heightForWidth only for a widget that announces it, here through both the size
    // policy and hasHeightForWidth.
    explicit BackPanelPicture(QWidget* parent)
        : QSvgWidget(QStringLiteral(":/icons/vree_backplane.svg"), parent) {
        // Keeps the drawing undistorted even when the widget gets a shape other than the one it
        // asked for.
        renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QSizeF size = renderer()->viewBoxF().size();
        // A picture that failed to load has an empty view box; the base class answers then, which
        // avoids a division by zero.
        if (size.width() <= 0)
            return QSvgWidget::heightForWidth(width);
        // For example, a view box of 800 by 200 shown at width 400 gives a height of 400 * 200 /
        // 800 = 100.
        return qRound(width * size.height() / size.width());
    }
};

} // namespace

ChassisItem::ChassisItem(QWidget* parent) : Collapse(parent) {
    addressLabel_ = new ZvLabel(this);
    productLabel_ = new ZvLabel(QStringLiteral("Vantorix Vree"), this);
    titleLayout()->setContentsMargins(0, 0, 0, 0);
    titleLayout()->addWidget(addressLabel_);
    titleLayout()->addWidget(new ZvLabel(QStringLiteral(" - "), this));
    titleLayout()->addWidget(productLabel_);
    titleLayout()->addStretch();

    picture_ = new BackPanelPicture(this);
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(picture_);

    if (Session* session = Session::instance())
        if (ConnectionProvider* provider = session->connectionProvider())
            connect(provider, &ConnectionProvider::hostAddressChanged, this,
                    &ChassisItem::onAddressChange);
    // A page made after a connection shows its address at once, not at the next change.
    onAddressChange();
    expand();
}

void ChassisItem::onAddressChange() {
    Session* session = Session::instance();
    if (!session || !session->connectionProvider())
        return;
    // Reached only with a session and a provider; otherwise the label keeps its text.
    addressLabel_->setText(session->connectionProvider()->hostAddress());
}

ZvLabel* ChassisItem::addressLabel() const { return addressLabel_; }
ZvLabel* ChassisItem::productLabel() const { return productLabel_; }
QWidget* ChassisItem::picture() const { return picture_; }

ChassisView::ChassisView(QWidget* parent) : ZvFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = new ZvLabel(tr("Chassis"), this);
    // A dynamic property that style sheets can select on to style headings.
    title_->setProperty("title", true);
    layout->addWidget(title_);

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width, which in turn drives the picture's height.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    accordion_ = new Accordion(content);
    accordion_->setSpacing(16);
    item_ = new ChassisItem;
    accordion_->addCollapse(item_);
    contentLayout->addWidget(accordion_);
    // The stretch takes the spare height, keeping the accordion at the top.
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);

    if (Session* session = Session::instance())
        if (Configuration* configuration = session->configuration()) {
            // Sets the width for the stored size now; the connection below covers later changes.
            onStyleChange(ConfigurationOption::TEXT_SIZE,
                          configuration->value(ConfigurationOption::TEXT_SIZE));
            connect(configuration, &Configuration::optionChanged, this,
                    &ChassisView::onStyleChange);
        }
}

void ChassisView::updateMinimumWidth(FontSize size) {
    static constexpr int widths[] = {270, 360, 540, 720};
    // Guards the index into widths, whose entries follow the text sizes in order: Large, for
    // example, gives 540.
    if (size < Small || size > Huge)
        return;
    setMinimumWidth(widths[size]);
}

void ChassisView::onStyleChange(ConfigurationOption opt, QVariant value) {
    // optionChanged is received for other options too, and these must not touch the width.
    if (opt != ConfigurationOption::TEXT_SIZE)
        return;
    updateMinimumWidth(fontSizeFromVariant(value));
}

ChassisItem* ChassisView::item() const { return item_; }
ZvLabel* ChassisView::titleLabel() const { return title_; }

} // namespace tessarine
