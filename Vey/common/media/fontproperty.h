#pragma once
// The factor by which QML scales its text, following the text-size setting (published to QML
// as "fontSizes").
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace tessarine {

class VEY_EXPORT FontProperty : public QObject {
    Q_OBJECT
    Q_PROPERTY(double fontMultiplier READ fontMultiplier WRITE setFontMultiplier NOTIFY
                   fontMultiplierChanged FINAL)
public:
    // Follows the session's configuration from its text size on.
    explicit FontProperty(QObject* parent = nullptr);

    double fontMultiplier() const { return fontMultiplier_; }
    void setFontMultiplier(double multiplier);
    // A size outside the four known ones changes nothing.
    void setFontSize(FontSize size);

Q_SIGNALS:
    void fontMultiplierChanged(double fontMultiplier);

private Q_SLOTS:
    void onOptionChange(tessarine::ConfigurationOption opt, QVariant value);

private:
    void setFromValue(const QVariant& value);

    // The medium size's until a valid text size is read.
    double fontMultiplier_ = 1.0;
};

} // namespace tessarine
