#pragma once
// The base of the application's widget dialogs: a frameless, translucent dialog that draws
// its own shadowed card ("topFrame") with a title row, a content row for the subclass and a
// button row with a cancel and an accept button. It centres itself on the main window when
// shown, and again at each change of its size until its title is dragged, which moves it. It
// reports the text size through fontSizeChanged (once right after construction, then at every
// change) and can give all its buttons one size.
// The base connects neither button and is not modal: subclasses decide both.
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtWidgets/QDialog>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace tessarine {

class CloseButton;
class PushButton;
class ZvLabel;

class VEY_EXPORT ZvDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(
        bool allowResizing READ allowResizing WRITE setAllowResizing NOTIFY allowResizingChanged)
public:
    explicit ZvDialog(QWidget* parent = nullptr);
    // allowResizing false makes the dialog as large as its contents ask, and no larger.
    ZvDialog(bool allowResizing, QWidget* parent);

    void setTitle(const QString& title);
    bool allowResizing() const;
    void setAllowResizing(bool allowResizing);

    // Every push button of the button row gets the widest caption's width plus padding, and
    // the height scaled per text size.
    void setEvenButtons(int height) const;
    QMap<FontSize, int> findWidestButton() const;

    QHBoxLayout* titleRow() const;
    QVBoxLayout* contentRow() const;
    QHBoxLayout* buttonRow() const;
    PushButton* cancelButton() const;
    PushButton* acceptButton() const;
    ZvLabel* titleLabel() const;
    CloseButton* closeButton() const;

    // Names the dialog N, its buttons "N-cancel-button" and "N-accept-button".
    virtual void setObjectNames(const QString& name);

public Q_SLOTS:
    // Shows the dialog and fits it to its contents.
    void show();

Q_SIGNALS:
    void allowResizingChanged();
    void fontSizeChanged(tessarine::FontSize font);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    // Centres the dialog on the first main window among the top-level widgets, if any.
    void centreOnMainWindow();

    QHBoxLayout* titleRow_;
    QVBoxLayout* contentRow_;
    QHBoxLayout* buttonRow_;
    PushButton* cancelButton_;
    PushButton* acceptButton_;
    CloseButton* closeButton_;
    ZvLabel* titleLabel_;
    bool dragging_ = false;
    // Set while shown and not yet dragged: a dialog whose contents settle after it was shown
    // (text sizes, pages, help texts) is centred again at its new size.
    bool keepCentred_ = false;
    QPointF dragOffset_;
    bool allowResizing_ = true;
};

} // namespace tessarine
