/*
 * Paints the rows of a playlist table and runs the editors of their end action, transition and
 * transition duration. A cell is painted in layers, from the background up to the borders; whether
 * its row is playing is read from the row's state column, while the selection and drag state come
 * from the view, which is the delegate's parent. An edit goes from createEditor() and
 * setEditorData() to commitData(), on which the view calls setModelData(), and that writes the
 * value to all selected rows. A drop-down ends its edit when an item is chosen, the duration field
 * when its watcher sees a closing key or the focus leave. The modes given at construction decide
 * which feed's state is shown.
 */
#include "common/playlists/playlistdelegate.h"

#include "common/mediaviews/mediaviewpalette.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistmodel.h"
#include "common/playlists/playlistendactioneditor.h"
#include "common/playlists/playlistheader.h"
#include "common/playlists/playlisttransitiontypeeditor.h"
#include "common/playlists/playlistview.h"
#include "common/widgets/colors.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/timeutils.h"
#include "common/widgets/zvedit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QComboBox>

#include <cmath>
#include <limits>

namespace tessarine {

namespace {
// Logical column numbers, which stay the same wherever the header moves a section. They are
// compared with index.column(), so they have to agree with the model's own columns.
enum PlaylistColumn {
    AddressColumn = 0,
    EndActionColumn = 1,
    TransitionColumn = 2,
    RuntimeBeforeColumn = 3,
    RuntimeAfterColumn = 4,
    StateColumn = 5,
    MediaColumn = 6,
    DurationColumn = 7,
    TransitionDurationColumn = 8,
    ThumbnailColumn = 9,
    SizeColumn = 10
};
// Compared with the value of the chosen transition in setModelData(); a match is reported as a
// direct cut, which locks the row's duration.
constexpr int kDirectCut = 2;
// The tooltip of the duration field names this limit in words, so the two change together.
constexpr double kMaxTransitionSeconds = 10.0;

// The fills mark rows that are playing or about to be replaced, and programBorder frames a row on
// program. The arrow has no value here because it is computed in rowColors().
struct RowColors {
    QColor arrow;
    QColor programBackground{0xB8, 0x16, 0x19};
    QColor previewBothBackground{0x00, 0xFF, 0x7F};
    QColor previewAloneBackground{0x00, 0x91, 0x41};
    QColor replaceTarget{0x21, 0x85, 0xD0};
    QColor programBorder{0xF6, 0x47, 0x47};
};

// Built on the first call and shared by every later one, so the arrow's colour is computed once
// and not at each paint.
const RowColors& rowColors() {
    static const RowColors colors = [] {
        RowColors c;
        c.arrow = colors::blendColors(QColor(255, 255, 255, 178), mediaview::kBackground);
        return c;
    }();
    return colors;
}

// Columns whose data is painted as it stands. The media column is among them, but paint() handles
// it earlier in order to shorten the name.
bool isTextColumn(int column) {
    return column == EndActionColumn || column == TransitionColumn ||
           column == RuntimeBeforeColumn || column == RuntimeAfterColumn || column == MediaColumn ||
           column == SizeColumn;
}

// Reads the role from the row's state column, whichever cell is being painted, so that all cells
// of a row agree. A role without data reads as false.
bool playingOn(const QModelIndex& index, int role) {
    return index.siblingAtColumn(StateColumn).data(role).toBool();
}

// A hidden section still has a visual index; -1 means that the header does not know the column.
bool isVisualColumn(const QHeaderView* header, int column) {
    return header->visualIndex(column) >= 0;
}

// Ends an edit of a transition duration the way a text cell of a table ends: Return, Enter,
// Tab or the focus leaving the field (a click elsewhere) write the value once and close the
// field, Escape closes it unwritten. Typing alone writes nothing. A drag on the field takes the
// focus away while it runs: the value it left is written at the release. Watches the inner
// text field, which holds the focus and the keys for the editor.
class DurationEditEnd : public QObject {
public:
    // The editor owns its watcher, so the two are deleted together and a call still queued for the
    // watcher is dropped with it.
    DurationEditEnd(PlaylistDelegate* delegate, DoubleEdit* editor)
        : QObject(editor), delegate_(delegate), editor_(editor) {
        editor->lineEdit()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != editor_->lineEdit() || ended_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Tab ends the edit here: passed on, it would move the view's current cell first,
            // and with it the selection the value is written to.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                key == Qt::Key_Backtab) {
                end(true);
                return true;
            }
            // The key is consumed, so neither the field nor the view acts on it as well.
            if (key == Qt::Key_Escape) {
                end(false);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return false;
        case QEvent::MouseButtonRelease:
            // A click that leaves the focus in the field goes on with the edit. Only a drag that
            // lost the focus ends it here, because its FocusOut was ignored while the button was
            // down.
            if (pressed_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                pressed_ = false;
                // After the field has handled the release, which ends the drag.
                if (!editor_->lineEdit()->hasFocus())
                    QMetaObject::invokeMethod(
                        this, [this] { end(true); }, Qt::QueuedConnection);
            }
            return false;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A drag under way, or a menu of the field itself, does not end the edit.
            if (!pressed_ && reason != Qt::PopupFocusReason)
                end(true);
            return false;
        }
        default: return false;
        }
    }

private:
    void end(bool write) {
        // The view may have closed the editor already (another row chosen); it then wrote it.
        if (ended_ || !editor_->isVisible())
            return;
        // Set before the signals go out: closing the editor takes its focus away, and that
        // FocusOut would otherwise end the edit a second time.
        ended_ = true;
        if (write)
            Q_EMIT delegate_->commitData(editor_);
        // Closing comes after the commit, which still reads the value from the editor.
        Q_EMIT delegate_->closeEditor(editor_, QAbstractItemDelegate::NoHint);
    }

    PlaylistDelegate* delegate_;
    DoubleEdit* editor_;
    bool pressed_ = false;
    bool ended_ = false;
};
} // namespace

PlaylistDelegate::PlaylistDelegate(QSet<PlaybackViewMode> modes, QObject* parent)
    : MediaListDelegate(parent), modes_(std::move(modes)) {}

// Read by paint() for the drop-down arrow and by createEditor(). No repaint is requested here, so
// the arrow follows at the next paint.
void PlaylistDelegate::setIsEditable(bool editable) { editable_ = editable; }

// Null when the parent is no PlaylistView. Callers check for that and leave out what depends on
// the table.
PlaylistView* PlaylistDelegate::view() const { return qobject_cast<PlaylistView*>(parent()); }

// The infinite case is caught before the conversion, since an infinite double has no 64-bit value.
// Other durations become whole nanoseconds, cut toward zero: 2.5 seconds gives 2500000000.
QString PlaylistDelegate::durationText(const QModelIndex& index) const {
    const double seconds = index.data().toDouble();
    if (std::isinf(seconds) && seconds > 0)
        return tr("Infinite");
    return TimeUtils::formatClockTime(static_cast<long long>(seconds * 1e9));
}

// Later layers cover earlier ones: background, contents, cell lines, then the in-use and selection
// borders, and the drop line on top. Moving the borders before the cell lines would let the lines
// cut through them.
void PlaylistDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString media = index.siblingAtColumn(MediaColumn).data().toString();
    const int column = index.column();
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    painter->save();
    drawBackground(painter, option, index);
    if (column == AddressColumn)
        drawText(painter, option, index.data().toString(), left, Qt::white);
    drawCellLines(painter, option, index);
    // A row without a media name ends here, with its background, its address and its lines. The
    // restore matches the save above and is needed on this way out too.
    if (media.isEmpty()) {
        painter->restore();
        return;
    }
    if (column == MediaColumn) {
        // The table narrows this column to its room on a small panel: names are shortened
        // rather than cut.
        drawText(painter, option,
                 option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                               option.rect.width() - 2 * padding()),
                 left, Qt::white);
    } else if (isTextColumn(column)) {
        drawText(painter, option, index.data().toString(), left, Qt::white);
    }
    // The two columns whose editors are drop-downs; the arrow shows only under the mouse and only
    // where an editor would open.
    if ((column == EndActionColumn || column == TransitionColumn) && editable_ &&
        (option.state & QStyle::State_MouseOver))
        drawDropdownArrow(painter, option);
    if (column == DurationColumn) {
        const double seconds = index.data().toDouble();
        const bool infinite = std::isinf(seconds) && seconds > 0;
        drawText(painter, option, durationText(index), infinite ? left : int(Qt::AlignCenter),
                 Qt::white);
    }
    if (column == TransitionDurationColumn) {
        // Saved once more so that the half opacity ends with this text and does not fade the lines
        // and borders drawn after it.
        painter->save();
        if (!(index.flags() & Qt::ItemIsEditable))
            painter->setOpacity(0.5);
        drawText(painter, option, index.data().toString(),
                 Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter, Qt::white);
        painter->restore();
    }
    if (column == StateColumn)
        drawMediaPlayable(painter, option, index, getMediaPixmap(index));
    if (column == ThumbnailColumn)
        drawThumbnail(painter, option, index);
    // Drawn again because the icon or thumbnail may have covered the first lines, which were
    // needed for the rows that returned early.
    drawCellLines(painter, option, index);
    drawInUseBorders(painter, option, index);
    drawDragAndDropTarget(painter, option, index);
    painter->restore();
}

// In a table that serves both feeds, program wins: an entry playing on both is red, and one on
// preview alone bright green. A table for preview alone shows that same entry in the darker green,
// and one for program alone ignores the preview state.
void PlaylistDelegate::drawBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const RowColors& colors = rowColors();
    const bool preview = modes_.contains(PlaybackViewMode::Preview);
    const bool program = modes_.contains(PlaybackViewMode::Program);
    const bool onPreview = playingOn(index, PlaylistModel::PreviewPlayingEntryRole);
    const bool onProgram = playingOn(index, PlaylistModel::ProgramPlayingEntryRole);
    QColor fill;
    if (preview && program) {
        if (onProgram)
            fill = colors.programBackground;
        else if (onPreview)
            fill = colors.previewBothBackground;
    } else if (preview && onPreview) {
        fill = colors.previewAloneBackground;
    } else if (program && onProgram) {
        fill = colors.programBackground;
    }
    // An invalid colour means that no served feed plays the row. Only such rows show the replace
    // colour or the stripes, so a playing row keeps its fill even as the target of a drag.
    if (!fill.isValid()) {
        const PlaylistView* table = view();
        if (table && table->isDragTarget(index) && table->isReplaceTarget())
            fill = colors.replaceTarget;
        else
            fill = index.row() % 2 ? mediaview::tableShades().oddRow
                                   : mediaview::tableShades().evenRow;
    }
    painter->fillRect(option.rect, fill);
}

void PlaylistDelegate::drawCellLines(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const PlaylistView* table = view();
    if (!table)
        return;
    const QHeaderView* header = table->horizontalHeader();
    painter->save();
    painter->setPen(QPen(mediaview::tableShades().cellLine, 1, Qt::SolidLine));
    const QRect& rect = option.rect;
    // Compared by visual position, since the header's order differs from the logical one.
    if (header->visualIndex(index.column()) != header->count() - 1)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (isVisualColumn(header, index.column()))
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

// The triangle is 2 * half wide and half high, with half its width left free on the right. For an
// icon size of 10 in a cell from top 0 to bottom 27 with its right edge at 99, half is 5, x is 84
// and y is 11, so the tip points down to (89, 16).
void PlaylistDelegate::drawDropdownArrow(QPainter* painter,
                                         const QStyleOptionViewItem& option) const {
    const int half = iconSize() / 2;
    const QRect& rect = option.rect;
    const int x = static_cast<int>(rect.right() - 1.5 * (2 * half));
    const int y = rect.top() + (rect.bottom() - rect.top() - half + 1) / 2;
    QPainterPath triangle;
    triangle.moveTo(x, y);
    triangle.lineTo(x + 2 * half, y);
    triangle.lineTo(x + half, y + half);
    triangle.closeSubpath();
    painter->fillPath(triangle, rowColors().arrow);
}

// An entry on neither served feed shows whether it can be played, as a check or a cross. One in
// use shows its transport state, where play goes before pause and pause before stop if the feeds
// differ: program paused with preview playing gives the play icon. A feed outside the modes counts
// as unknown.
QPixmap PlaylistDelegate::getMediaPixmap(const QModelIndex& index) const {
    const QModelIndex state = index.siblingAtColumn(StateColumn);
    const bool preview = modes_.contains(PlaybackViewMode::Preview);
    const bool program = modes_.contains(PlaybackViewMode::Program);
    const bool onPreview = preview && state.data(PlaylistModel::PreviewPlayingEntryRole).toBool();
    const bool onProgram = program && state.data(PlaylistModel::ProgramPlayingEntryRole).toBool();
    const MediaState previewState =
        preview ? mediaview::mediaStateFromVariant(state.data(PlaylistModel::PreviewRole))
                : MediaState::UnknownState;
    const MediaState programState =
        program ? mediaview::mediaStateFromVariant(state.data(PlaylistModel::ProgramRole))
                : MediaState::UnknownState;
    const QPixmap playable =
        state.data(PlaylistModel::PlayableRole).toBool()
            ? mediaview::tintedIcon(QStringLiteral(":/icons/check.svg"), mediaview::kPreviewColor)
            : mediaview::tintedIcon(QStringLiteral(":/icons/close.svg"), mediaview::kProgramColor);
    if (!onPreview && !onProgram)
        return playable;
    if (programState == MediaState::ProgramPlay || previewState == MediaState::PreviewPlay)
        return QPixmap(QStringLiteral(":/icons/mc_play.svg"));
    if (programState == MediaState::ProgramPause || previewState == MediaState::PreviewPause)
        return QPixmap(QStringLiteral(":/icons/mc_pause.svg"));
    if (programState == MediaState::ProgramStop || previewState == MediaState::PreviewStop)
        return QPixmap(QStringLiteral(":/icons/mc_stop.svg"));
    // In use, but in none of the states above: the check or cross serves here too.
    return playable;
}

// Follows the same order of precedence as drawBackground(), so that border and fill tell the same
// state.
void PlaylistDelegate::drawInUseBorders(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const bool preview = modes_.contains(PlaybackViewMode::Preview);
    const bool program = modes_.contains(PlaybackViewMode::Program);
    const bool onPreview = playingOn(index, PlaylistModel::PreviewPlayingEntryRole);
    const bool onProgram = playingOn(index, PlaylistModel::ProgramPlayingEntryRole);
    if (preview && program) {
        if (onProgram)
            drawBorders(painter, option, index, rowColors().programBorder);
        else if (onPreview)
            drawBorders(painter, option, index, mediaview::kPreviewColor);
    } else if (preview && onPreview) {
        drawBorders(painter, option, index, mediaview::kPreviewColor);
    } else if (program && onProgram) {
        drawBorders(painter, option, index, rowColors().programBorder);
    }
    // Drawn last and on the same edges, so the selection colour replaces the in-use border; the
    // fill still shows that the row is playing.
    if (const PlaylistView* table = view()) {
        for (const QModelIndex& selected : table->selectedRows())
            if (selected.row() == index.row()) {
                drawBorders(painter, option, index, mediaview::kSelectionColor);
                break;
            }
    }
}

// Each cell draws only its share: top and bottom everywhere, a side edge only at the ends of the
// visual order, so that no upright lines appear between cells. The border is dashed while the view
// is the source of a drag.
void PlaylistDelegate::drawBorders(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, const QColor& color) const {
    const PlaylistView* table = view();
    if (!table)
        return;
    const QHeaderView* header = table->horizontalHeader();
    painter->save();
    painter->setPen(QPen(color, 1, table->isDragSource() ? Qt::DashLine : Qt::SolidLine));
    const QRect& rect = option.rect;
    const int visual = header->visualIndex(index.column());
    if (visual == 0)
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    if (visual == header->count() - 1)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (visual >= 0) {
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->restore();
}

// Marks a drop that inserts, with a thick line below the target row. A drop that replaces is shown
// by the fill in drawBackground() instead.
void PlaylistDelegate::drawDragAndDropTarget(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    const PlaylistView* table = view();
    if (!table || !table->isDragTarget(index) || table->isReplaceTarget())
        return;
    painter->save();
    painter->setPen(QPen(rowColors().replaceTarget, 3, Qt::SolidLine));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// Widths follow the text as painted, plus padding on both sides, and never fall below the header's
// title. A drop-down cell also keeps room for its arrow: a text of 60 with an icon size of 16 and
// a padding of 4 needs 60 + 20 + 8 = 88, and a title of 95 raises that to 95. The thumbnail column
// keeps the base width.
QSize PlaylistDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    const int column = index.column();
    if (column == StateColumn) {
        hint.setWidth(lineHeight());
    } else if (column <= SizeColumn && column != ThumbnailColumn) {
        // The duration's data is a number of seconds, so the formatted text is measured in its
        // place.
        const QString text =
            column == DurationColumn ? durationText(index) : index.data().toString();
        int width = option.fontMetrics.horizontalAdvance(text);
        if (column == EndActionColumn || column == TransitionColumn)
            width += iconSize() + padding();
        width += 2 * padding();
        int header = 0;
        if (const PlaylistView* table = view())
            if (const auto* titles = qobject_cast<const PlaylistHeader*>(table->horizontalHeader()))
                header = titles->headerWidth(column);
        hint.setWidth(std::max(width, header));
    }
    hint.setHeight(std::min(lineHeight(), hint.height()));
    return hint;
}

// A null editor means that the cell cannot be edited, which holds for every column but these
// three.
QWidget* PlaylistDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    if (!editable_)
        return nullptr;
    switch (index.column()) {
    case TransitionDurationColumn: {
        auto* editor = new DoubleEdit(QString(), parent);
        editor->setObjectName(QStringLiteral("preview-PlaylistTransitionDuration-editor"));
        editor->setMax(kMaxTransitionSeconds);
        editor->setMin(0.0);
        editor->setFocusPolicy(Qt::ClickFocus);
        editor->setToolTip(tr("Transition duration can be specified from 0.0 to 10.0 seconds. "
                              "Duration does not apply to direct cut."));
        editor->formatText();
        editor->displayText();
        // Each keystroke changes the value; the edit is written once, when it ends.
        connect(editor, &DoubleEdit::valueChanged, this, &PlaylistDelegate::commitEditor);
        // Not a leak: the editor owns it. The cast is needed because this method is const while
        // the watcher emits the delegate's signals.
        new DurationEditEnd(const_cast<PlaylistDelegate*>(this), editor);
        return editor;
    }
    case TransitionColumn: {
        auto* editor = new PlaylistTransitionTypeEditor(parent);
        editor->setObjectNames(QStringLiteral("preview-PlaylistTransitionType-dropdown"));
        // activated() comes only from the user's choice, also when the same item is picked again.
        // Setting the index in setEditorData() therefore does not commit the edit.
        connect(editor, &QComboBox::activated, this, &PlaylistDelegate::commitEditor);
        connect(editor, &ZvDropdownMenu::cancelled, this, &PlaylistDelegate::hideEditor);
        return editor;
    }
    case EndActionColumn: {
        auto* editor = new PlaylistEndActionEditor(parent);
        editor->setObjectNames(QStringLiteral("preview-PlaylistEndAction-dropdown"));
        editor->setFocusPolicy(Qt::StrongFocus);
        connect(editor, &QComboBox::activated, this, &PlaylistDelegate::commitEditor);
        connect(editor, &ZvDropdownMenu::cancelled, this, &PlaylistDelegate::hideEditor);
        return editor;
    }
    default: return nullptr;
    }
}

// Works on the sender of the signal, so a direct call does nothing.
void PlaylistDelegate::commitEditor() {
    // Only a drop-down's choice ends its edit; a duration's value changes with every keystroke.
    if (auto* dropdown = qobject_cast<QComboBox*>(sender())) {
        Q_EMIT commitData(dropdown);
        Q_EMIT closeEditor(dropdown, NoHint);
    }
}

// Closes without a commit, so a cancelled drop-down leaves the model as it was.
void PlaylistDelegate::hideEditor() {
    if (auto* editor = qobject_cast<QWidget*>(sender()))
        Q_EMIT closeEditor(editor, NoHint);
}

void PlaylistDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    switch (index.column()) {
    case TransitionDurationColumn:
        if (auto* duration = qobject_cast<DoubleEdit*>(editor)) {
            duration->setValue(index.data().toDouble());
            duration->formatText();
            duration->displayText();
        }
        return;
    case TransitionColumn:
    case EndActionColumn:
        if (auto* dropdown = qobject_cast<QComboBox*>(editor)) {
            // The cell holds the shown text, so the item is looked up by that text and not by its
            // value. Without a match the drop-down keeps its current item.
            const int found = dropdown->findData(index.data().toString(), Qt::DisplayRole,
                                                 Qt::MatchCaseSensitive);
            if (found >= 0)
                dropdown->setCurrentIndex(found);
            // The list opens as soon as the editor is filled, so that choosing needs no second
            // click.
            dropdown->showPopup();
        }
        return;
    default: QStyledItemDelegate::setEditorData(editor, index);
    }
}

void PlaylistDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    switch (index.column()) {
    case TransitionDurationColumn: {
        auto* duration = qobject_cast<DoubleEdit*>(editor);
        if (!duration)
            return;
        // An edit left without a change sends nothing.
        if (duration->value() == index.data().toDouble())
            return;
        setSelectedData(model, duration->value(), TransitionDurationColumn);
        return;
    }
    case TransitionColumn:
    case EndActionColumn: {
        auto* dropdown = qobject_cast<QComboBox*>(editor);
        if (!dropdown)
            return;
        // The model is given the item's value, not the text that setEditorData() searched for.
        const QVariant value = dropdown->itemData(dropdown->currentIndex(), Qt::UserRole);
        setSelectedData(model, value, index.column());
        // Sent after the value is written. A value of 2 reports a direct cut and the container
        // locks the row's duration; any other value frees it.
        if (index.column() == TransitionColumn)
            Q_EMIT const_cast<PlaylistDelegate*>(this)->transitionChanged(index, value.toInt() ==
                                                                                     kDirectCut);
        return;
    }
    default: QStyledItemDelegate::setModelData(editor, model, index);
    }
}

// Writes to the selected rows, not to the cell that was edited, so the selection must still stand
// when an edit is committed. With nothing selected, no cell is changed.
void PlaylistDelegate::setSelectedData(QAbstractItemModel* model, const QVariant& value,
                                       int column) const {
    const PlaylistView* table = view();
    if (!table || !table->selectionModel() || !model)
        return;
    QList<QModelIndex> cells;
    // selectedRows(0) gives the first cell of each fully selected row, which is then moved to the
    // edited column: rows 2 and 4 with column 8 give the cells (2, 8) and (4, 8).
    for (const QModelIndex& row : table->selectionModel()->selectedRows(0))
        cells.append(row.siblingAtColumn(column));
    // One edit of all the rows, so that one request goes and one undo step takes it back.
    if (auto* editor = dynamic_cast<PlaylistEditorModel*>(model)) {
        editor->setCellsData(cells, value);
        return;
    }
    // A model of another class takes the same value cell by cell, each as a change of its own.
    for (const QModelIndex& cell : cells)
        model->setData(cell, value, Qt::EditRole);
}

// Leaves one pixel free above and below, so that the lines between rows stay visible: a cell from
// 0 to 27 gets an editor from 1 to 26.
void PlaylistDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    const QRect& rect = option.rect;
    editor->setGeometry(
        QRect(QPoint(rect.left(), rect.top() + 1), QPoint(rect.right(), rect.bottom() - 1)));
}

} // namespace tessarine
