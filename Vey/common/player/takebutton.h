#pragma once
// The big TAKE button of a player's take controls. A child bar, clipped to the share of its
// width that the running take has reached, shows the take's progress; hover, press and
// keyboard focus reach the style sheet as dynamic properties of the bar and the caption.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QPushButton>

class QGraphicsDropShadowEffect;
class QLabel;

namespace tessarine {

class VEY_EXPORT TakeButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(
        double takeProgress READ takeProgress WRITE setTakeProgress NOTIFY takeProgressChanged)
public:
    explicit TakeButton(QWidget* parent);
    TakeButton();

    double takeProgress() const { return takeProgress_; }
    // The fixed size of the text size; the invalid size for a value outside the table.
    void updateSizes(FontSize size);
    void updateProgressBar();

    QWidget* progressBar() const { return progressBar_; }
    QLabel* label() const { return label_; }

Q_SIGNALS:
    void takeProgressChanged(double value);

public Q_SLOTS:
    // Clamped to 0..1; emits nothing (the value comes from the server's feed).
    void setTakeProgress(double value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private Q_SLOTS:
    void onPressed();
    void onReleased();
    void onStyleChange(tessarine::ConfigurationOption opt, QVariant value);

private:
    void setLookProperty(const char* name, bool value);

    QMap<FontSize, QSize> sizes_;
    QWidget* progressBar_ = nullptr;
    QLabel* label_ = nullptr;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
    double takeProgress_ = 0.0;
};

} // namespace tessarine
