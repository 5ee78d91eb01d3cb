#pragma once
// The single-line text field of the toolkit. It follows the text size ("fontsize", and a
// maximum width and fixed height per text size when given), keeps its cursor at the start of
// the text (or the end) whenever it is not being edited, tells the style sheet when it is
// read-only ("readOnly") and reports every focus loss after the field has handled it.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QLineEdit>

namespace tessarine {

class VEY_EXPORT ZvEdit : public QLineEdit {
    Q_OBJECT
public:
    // Where the cursor goes when the field is not being edited; other values leave it.
    enum CaretPositionOnFocus : int { CaretAtStart = 0, CaretAtEnd = 1 };

    explicit ZvEdit(QWidget* parent = nullptr);

    // Per text size: the maximum width and the fixed height.
    void setSizes(const QMap<FontSize, QSize>& sizes);
    void updateSizes();
    void setTextSize(const FontSize& size);
    void setCaretPositionOnFocus(CaretPositionOnFocus position);
    void moveAlignment();
    void setReadOnly(bool readOnly);

public Q_SLOTS:
    void setText(const QString& text);

Q_SIGNALS:
    void focusOut();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    QMap<FontSize, QSize> sizes_;
    FontSize fontSize_ = Medium;
    CaretPositionOnFocus caretPosition_ = CaretAtStart;
};

} // namespace tessarine
