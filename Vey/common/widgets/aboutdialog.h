#pragma once
// The about box: the application's logo, name and version on the first page, the licence
// notices of the components it uses on the second. Every opening starts on the first page with
// the notices scrolled to their start.
#include "common/widgets/zvdialog.h"

class QGridLayout;
class QPlainTextEdit;

namespace tessarine {

class IconButton;
class ZvFrame;

class VEY_EXPORT AboutDialog : public ZvDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The text of ":/licenses/thirdpartyLicenses.txt"; empty, with a warning, when it cannot
    // be read.
    static QString thirdPartyLicenses();

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void handleFontSizeChanged(tessarine::FontSize font);

private:
    ZvFrame* infoPage_;
    ZvFrame* licensesPage_;
    QGridLayout* infoGrid_;
    QVBoxLayout* licensesColumn_;
    IconButton* logo_;
    ZvLabel* nameLabel_;
    ZvLabel* versionLabel_;
    QPlainTextEdit* licenseText_;
    PushButton* showLicensesButton_;
    PushButton* backButton_;
};

} // namespace tessarine
