#pragma once
// A label that keeps its full text and, with eliding switched on, shows it shortened with an
// ellipsis (at the end, in the middle or at the start) whenever it is narrower than the text.
// It never gets narrower than "W...W" in its font.
#include "common/widgets/zvlabel.h"

namespace tessarine {

class VEY_EXPORT ElidedLabel : public ZvLabel {
    Q_OBJECT
    // The full text: a binding or a mapper that writes "text" goes through setText, so the
    // label keeps eliding what it was given instead of losing it at the next resize.
    Q_PROPERTY(QString text READ fullText WRITE setText)
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString fullText() const;
    // Both take effect at the next setText, text-size change or resize.
    void setIsElided(bool elided);
    void setElideMode(Qt::TextElideMode mode);

    void setTextSize(const FontSize& size);
    void updateWidths();
    void elideText();
    int getTextWidth(const QString& text) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    int fullTextWidth_ = 0;
    QString fullText_;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    bool elided_ = false;
};

} // namespace tessarine
