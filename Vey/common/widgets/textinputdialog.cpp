/*
 * Lays out the inputs in a three-column grid, with an error row below it that stays hidden until
 * setErrorText shows it. Input i takes two grid rows, its label and field in row 2i and its help
 * text in row 2i + 1, and the same i indexes inputs_ and helpLabels_. OK runs handleConfirm, which
 * gathers the field texts and emits them, while Cancel goes straight to done. Add the inputs
 * before calling setObjectNames, which names just the fields that exist by then.
 */
#include "common/widgets/textinputdialog.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QTimer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

TextInputDialog::TextInputDialog(QWidget* parent)
    : ZvDialog(true, parent), inputsGrid_(new QGridLayout), errorText_(new ZvLabel(QString())),
      errorRow_(new QWidget), inputsWidget_(new QWidget) {
    setModal(true);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);

    inputsGrid_->setContentsMargins(0, 0, 0, 0);
    inputsGrid_->setColumnStretch(0, 0);
    inputsGrid_->setColumnStretch(1, 1);
    inputsGrid_->setColumnStretch(2, 0);
    inputsWidget_->setLayout(inputsGrid_);
    inputsWidget_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

    errorText_->setObjectName(QStringLiteral("errorText"));
    errorText_->setWordWrap(true);
    auto* errorGrid = new QGridLayout(errorRow_);
    errorGrid->setContentsMargins(0, 0, 0, 0);
    errorGrid->setColumnStretch(0, 0);
    errorGrid->setColumnStretch(1, 1);
    auto* exclamation = new ZvLabel(QStringLiteral("!"));
    exclamation->setObjectName(QStringLiteral("exclamation"));
    errorGrid->addWidget(exclamation, 0, 0, Qt::AlignLeft);
    errorGrid->addWidget(errorText_, 0, 1);
    errorRow_->hide();

    column->addWidget(inputsWidget_);
    column->addSpacerItem(new QSpacerItem(1, 4, QSizePolicy::Preferred, QSizePolicy::Fixed));
    column->addWidget(errorRow_);

    setButtons();
    contentRow()->addLayout(column);
    contentRow()->addSpacerItem(
        new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
    cancelButton()->setFocus(Qt::OtherFocusReason);
    connect(this, &ZvDialog::fontSizeChanged, this, &TextInputDialog::handleFontSizeChanged);
}

int TextInputDialog::addInput(const QString& label, const QString& help, const QString& value) {
    // Counts the inputs before this one is appended: the third input sees a size of 2 and gets row
    // 4, with its help text in row 5.
    const int row = 2 * static_cast<int>(inputs_.size());
    inputsGrid_->addWidget((new ZvLabel(label))->withName(QStringLiteral("InputLabel")), row, 0);

    auto* edit = new StringEdit;
    edit->setText(value);
    edit->setSizes(QMap<FontSize, QSize>{
        {Small, {170, 18}}, {Medium, {210, 24}}, {Large, {300, 36}}, {Huge, {400, 48}}});
    inputsGrid_->addWidget(edit, row, 1);

    auto* helpLabel = new ZvLabel(help);
    helpLabel->setObjectName(QStringLiteral("HelpText"));
    helpLabel->setWordWrap(true);
    helpLabel->hide();
    inputsGrid_->addWidget(helpLabel, row + 1, 0, 1, 2);

    // Both lists grow for each input, even when the help is empty, so one index fits getInput and
    // getInputHelp alike.
    inputs_.append(edit);
    helpLabels_.append(helpLabel);

    if (!help.isEmpty()) {
        auto* info = new PushButton(QString(), QStringLiteral("i"), nullptr);
        info->setObjectName(QStringLiteral("infoButton"));
        info->setFixedSizes(QMap<FontSize, QSize>{
            {Small, {18, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}});
        inputsGrid_->addWidget(info, row, 2);
        connect(info, &QPushButton::clicked, this, [this, helpLabel] {
            helpLabel->setVisible(!helpLabel->isVisible());
            // The dialog grows or shrinks with the help text once the layout has taken it in.
            QTimer::singleShot(50, this, [this] { adjustSize(); });
        });
    }
    // This is the count after appending, so the first call returns 1 while getInput finds that
    // field at index 0.
    return static_cast<int>(inputs_.size());
}

StringEdit* TextInputDialog::getInput(int index) const {
    return index >= 0 && index < inputs_.size() ? inputs_.at(index) : nullptr;
}

ZvLabel* TextInputDialog::getInputHelp(int index) const {
    return index >= 0 && index < helpLabels_.size() ? helpLabels_.at(index) : nullptr;
}

void TextInputDialog::setConfirmButtonText(const QString& text) { acceptButton()->setText(text); }

void TextInputDialog::setErrorText(const QString& text, const QList<int>& inputs) {
    errorText_->setText(text);
    errorRow_->show();
    for (int index : inputs) {
        // The state goes through a repolish because the style sheet would not pick up the changed
        // property otherwise.
        if (StringEdit* edit = getInput(index))
            setPropertyAndRepolish(edit, "state", QStringLiteral("error"));
    }
    adjustSize();
}

void TextInputDialog::hideErrorText() { errorRow_->hide(); }

// The constructor already calls this. A further call would put back the default button texts and
// connect the clicks again, so that one OK would emit confirmed twice.
void TextInputDialog::setButtons() {
    cancelButton()->setText(tr("CANCEL"));
    // clicked(false) ends the dialog with 0.
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::done);
    acceptButton()->setText(tr("OK"));
    connect(acceptButton(), &QPushButton::clicked, this, &TextInputDialog::handleConfirm);
}

void TextInputDialog::handleConfirm() {
    QStringList values;
    // The texts follow the order of the addInput calls, so entry i belongs to getInput(i).
    for (const StringEdit* edit : std::as_const(inputs_))
        values.append(edit->text());
    // The dialog is still used after this signal returns, so a directly connected slot must not
    // delete it on the spot. The result is set last and therefore replaces a code the slot passed
    // to done().
    emit confirmed(values);
    // Closing is the owner's choice: it may answer with an error instead.
    setResult(QDialog::Accepted);
}

void TextInputDialog::setObjectNames(const QString& name) {
    ZvDialog::setObjectNames(name);
    for (int i = 0; i < inputs_.size(); ++i) {
        // Field i sits in column 1 of row 2i: with the name "login", the field in row 2 becomes
        // "login-input-1".
        QLayoutItem* item = inputsGrid_->itemAtPosition(2 * i, 1);
        if (item && item->widget())
            item->widget()->setObjectName(name + QStringLiteral("-input-") + QString::number(i));
    }
}

void TextInputDialog::handleFontSizeChanged(FontSize font) {
    // Indexed by the enumeration value itself, so it relies on Small to Huge running from 0 to 3;
    // the range check below keeps other values out of the table.
    static const int widths[] = {200, 250, 300, 350};
    if (font < Small || font > Huge)
        return;
    inputsWidget_->setMinimumWidth(widths[font]);
}

} // namespace tessarine
