#pragma once
// Asks the operator for one or more lines of text: each input is a row with a label, a field
// and, when it has one, a help text behind an "i" button. Accepting does not close the dialog:
// it hands all texts to the owner with confirmed(values) and sets the result to 1; the owner
// then closes the dialog or shows an error with setErrorText, which marks the inputs concerned.
#include "common/widgets/zvdialog.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class QGridLayout;

namespace tessarine {

class StringEdit;

class VEY_EXPORT TextInputDialog : public ZvDialog {
    Q_OBJECT
public:
    explicit TextInputDialog(QWidget* parent = nullptr);

    // Returns the number of inputs.
    int addInput(const QString& label, const QString& help, const QString& value);
    // Null for an index outside the inputs.
    StringEdit* getInput(int index) const;
    ZvLabel* getInputHelp(int index) const;
    void setConfirmButtonText(const QString& text);
    // Shows the error and marks the listed inputs (other indices are ignored); marks stay.
    void setErrorText(const QString& text, const QList<int>& inputs);
    void hideErrorText();
    void setButtons();
    void handleConfirm();
    // Also names the field of input i "N-input-i".
    void setObjectNames(const QString& name) override;

Q_SIGNALS:
    void confirmed(QStringList values);

private Q_SLOTS:
    void handleFontSizeChanged(tessarine::FontSize font);

private:
    QGridLayout* inputsGrid_;
    ZvLabel* errorText_;
    QWidget* errorRow_;
    QList<StringEdit*> inputs_;
    QList<ZvLabel*> helpLabels_;
    QWidget* inputsWidget_;
};

} // namespace tessarine
