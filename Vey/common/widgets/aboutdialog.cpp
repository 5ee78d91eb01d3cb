/*
 * Builds a modal dialog whose two pages share one content row, with one of them hidden at a time.
 * The buttons on the pages swap them, and each show event goes back to the first page. The licence
 * text is read once, in the constructor, so later openings reuse it. The base dialog's font size
 * signal drives the page widths and the text's style.
 */
#include "common/widgets/aboutdialog.h"

#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtGui/QShowEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

const QMap<FontSize, QSize> kAboutButtonDimensions{
    {Small, {12, 24}}, {Medium, {15, 30}}, {Large, {21, 42}}, {Huge, {27, 54}}};

} // namespace

// The pages come first because the layouts and the logo take them as parents. Labels, text field
// and buttons start without a parent and get their page as owner when they are added to its
// layout. Name and version are read here, so the application must have set them before.
AboutDialog::AboutDialog(QWidget* parent)
    : ZvDialog(false, parent), infoPage_(new ZvFrame(this)), licensesPage_(new ZvFrame(this)),
      infoGrid_(new QGridLayout(infoPage_)), licensesColumn_(new QVBoxLayout(licensesPage_)),
      logo_(new IconButton(QStringLiteral(":/icons/zv_logo.svg"), infoPage_)),
      nameLabel_(new ZvLabel(QCoreApplication::applicationName())),
      versionLabel_(new ZvLabel(QCoreApplication::applicationVersion())),
      licenseText_(new QPlainTextEdit),
      showLicensesButton_(new PushButton(QString(), tr("THIRD PARTY LICENSES"), nullptr)),
      backButton_(new PushButton(QString(), tr("BACK"), nullptr)) {
    for (QLayout* layout : std::initializer_list<QLayout*>{infoGrid_, licensesColumn_}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
    }

    // Disabled and tinted white: the logo without hover looks.
    logo_->setEnabled(false);
    logo_->setDisabledColor(Qt::white);
    // Every size keeps the proportion 83 to 12, so the logo is not distorted: 166 by 24 at the
    // smallest, 415 by 60 at the largest.
    logo_->setIconSizes(QMap<FontSize, QSize>{
        {Small, {166, 24}}, {Medium, {249, 36}}, {Large, {332, 48}}, {Huge, {415, 60}}});
    infoGrid_->addWidget(logo_, 0, 0, 1, 2, Qt::AlignLeft);

    nameLabel_->setObjectName(QStringLiteral("appNameLabel"));
    versionLabel_->setObjectName(QStringLiteral("appVersionLabel"));
    infoGrid_->addWidget(nameLabel_, 2, 0, Qt::AlignLeft);
    infoGrid_->addWidget(versionLabel_, 2, 1, Qt::AlignLeft);

    showLicensesButton_->setObjectName(QStringLiteral("showLicensesButton"));
    showLicensesButton_->setDimensions(kAboutButtonDimensions);
    infoGrid_->addWidget(showLicensesButton_, 3, 0, Qt::AlignLeft);
    connect(showLicensesButton_, &QPushButton::clicked, this, [this] {
        infoPage_->hide();
        licensesPage_->show();
    });

    setModal(true);
    setTitle(tr("About"));
    cancelButton()->hide();
    acceptButton()->hide();
    contentRow()->setContentsMargins(6, 0, 6, 0);
    contentRow()->setSpacing(0);
    // Both pages stay in the row for good; a hidden widget takes no room in a layout, so the
    // visible one gets the space.
    contentRow()->addWidget(infoPage_, 0, Qt::AlignLeft);
    contentRow()->addWidget(licensesPage_, 0, Qt::AlignLeft);

    licensesColumn_->addWidget(new ZvLabel(tr("Third party licenses")), 0, Qt::AlignLeft);
    licenseText_->setObjectName(QStringLiteral("thirdPartyLicenses"));
    licenseText_->setAcceptDrops(false);
    licenseText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    licenseText_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    licenseText_->setUndoRedoEnabled(false);
    licenseText_->setReadOnly(true);
    // Must follow setReadOnly, which sets interaction flags of its own and would make the text
    // selectable again.
    licenseText_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Keeps the line breaks of the notices as written; longer lines are reached with the
    // horizontal scroll bar.
    licenseText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // An unreadable file and an empty one both come back as empty text and show the same message.
    const QString licenses = thirdPartyLicenses();
    licenseText_->setPlainText(licenses.isEmpty() ? tr("Failed to read licenses...") : licenses);
    licensesColumn_->addWidget(licenseText_, 0, Qt::AlignLeft);
    backButton_->setObjectName(QStringLiteral("hideLicensesButton"));
    backButton_->setDimensions(kAboutButtonDimensions);
    licensesColumn_->addWidget(backButton_, 0, Qt::AlignLeft);
    connect(backButton_, &QPushButton::clicked, this, [this] {
        infoPage_->show();
        licensesPage_->hide();
    });

    infoPage_->show();
    licensesPage_->hide();
    connect(this, &ZvDialog::fontSizeChanged, this, &AboutDialog::handleFontSizeChanged);
}

QString AboutDialog::thirdPartyLicenses() {
    QFile file(QStringLiteral(":/licenses/thirdpartyLicenses.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Failed to open 3rd party licenses file:" << file.errorString();
        return {};
    }
    // Decoded as UTF-8 whatever the system's locale; text mode has already turned CRLF line ends
    // into single newlines.
    return QString::fromUtf8(file.readAll());
}

void AboutDialog::handleFontSizeChanged(FontSize font) {
    // Indexed by the font size itself, so the entries must follow the order of the enumeration
    // from Small as 0 to Huge as 3; Large, for instance, gives 400. The range check keeps other
    // values from reading outside the array.
    static const int widths[] = {300, 350, 400, 450};
    if (font < Small || font > Huge)
        return;
    for (QWidget* widget : std::initializer_list<QWidget*>{infoPage_, licensesPage_, licenseText_})
        widget->setMinimumWidth(widths[font]);
    // Style sheet rules that select on a property are not matched again when it changes, hence the
    // repolish.
    setPropertyAndRepolish(licenseText_, "fontsize", fontSizeName(font));
}

void AboutDialog::showEvent(QShowEvent* event) {
    if (event->type() == QEvent::Show) {
        event->accept();
        infoPage_->show();
        licensesPage_->hide();
        // Moving the cursor also scrolls it into view, which brings back the top of a text left
        // scrolled down.
        licenseText_->moveCursor(QTextCursor::Start);
    }
    // Centred like every dialog of the family.
    ZvDialog::showEvent(event);
}

} // namespace tessarine
