#pragma once
// The popup list of a ZvDropdownMenu: follows the text size and reports, with cancelled(),
// that the popup closed without a choice (Escape or a click outside).
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QListView>

namespace tessarine {

class VEY_EXPORT ZvDropdownList : public QListView {
    Q_OBJECT
public:
    explicit ZvDropdownList(QWidget* parent = nullptr);

    void setTextSize(const FontSize& size);

Q_SIGNALS:
    void cancelled();

protected:
    void init();
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    FontSize textSize_ = Medium;
    bool chosen_ = false;
};

} // namespace tessarine
