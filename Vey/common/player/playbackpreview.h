#pragma once
// The picture of a feed panel: the server's live preview frames of one source and stream,
// fitted into the widget, or a notice while the server has no rendering resources for the
// feed. Library items dropped on it are handed to the owner as media items.
#include "common/config/configurationoption.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>

#include <memory>
#include <string>
#include <string_view>

namespace tessarine {

class GuiMediaItem;
class PreviewThread;
struct PreviewFrame;
enum class SourcePlayState : int32_t;

class VEY_EXPORT PlaybackPreview : public ZvFrame {
    Q_OBJECT
    Q_PROPERTY(bool resourceConstrained READ isResourceConstrained WRITE setResourceConstrained)
public:
    // Never lower than this, so that the notice keeps a line.
    static constexpr int kMinimumHeight = 40;

    explicit PlaybackPreview(QWidget* parent = nullptr);
    ~PlaybackPreview() override;

    // The picture shown stays until a frame of the new source arrives. The preview thread passes
    // on the pictures of the source's stream from now on, and no longer those of the last one
    // (unless another preview shows it).
    void setSource(std::string_view name, int streamIndex);
    const std::string& sourceName() const { return sourceName_; }
    int streamIndex() const { return streamIndex_; }
    // Tells the preview thread, which thins out the frames of a paused or stopped source.
    void setPlayState(SourcePlayState state) const;
    bool isResourceConstrained() const { return resourceConstrained_; }
    void setTextSize(const FontSize& size);
    int mainTextSize() const { return mainTextSize_; }
    int secondTextSize() const { return secondTextSize_; }
    // While suspended (its feed gone with the server) the picture is empty and frames are
    // refused, also those already on their way; resumed, the next frame of the source shows.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }
    // The last picture of the source; null before the first.
    const QPixmap& picture() const { return picture_; }
    // Where the picture is drawn in a widget of that size (aspect kept, centred).
    static QRectF fittedRect(const QSizeF& picture, const QSizeF& widget);

    QSize sizeHint() const override;

Q_SIGNALS:
    void dragAndDropEntry(std::shared_ptr<tessarine::GuiMediaItem> obj);

public Q_SLOTS:
    void setResourceConstrained(bool constrained);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, QVariant value);
    void onFrame(tessarine::PreviewFrame frame, QPixmap pix);

private:
    void paintPicture();
    void paintNotice();

    std::string sourceName_;
    int streamIndex_ = -1;
    QPixmap picture_;
    bool resourceConstrained_ = false;
    bool suspended_ = false;
    int mainTextSize_ = 24;
    int secondTextSize_ = 18;
    // The session's, for the stream shown; gone with the session at the program's end.
    QPointer<PreviewThread> thread_;
    // The preview thread was told that this preview shows its source's stream.
    bool streamShown_ = false;
};

} // namespace tessarine
