/*
 * Shows the playlists of a sorted proxy model as rows of an accordion under a header. Whenever the
 * model is reset or rows come or go, all rows are thrown away and built again, so the selected
 * number and the editing and drag flags live in the view and are given to the new rows. Column
 * widths take one path: updateHeader works them out, the header applies them and its signal
 * carries them to the rows. This is repeated on resizing, showing, text size changes and, after a
 * short delay, each rebuild.
 */
#include "common/mediaviews/playlistsview.h"

#include "common/mediaviews/playlistlibrarycolumns.h"

#include "common/config/configuration.h"
#include "common/mediaviews/playlistrow.h"
#include "common/mediaviews/playlistsheader.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistselectionmodel.h"
#include "common/session/session.h"
#include "common/widgets/accordion.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvscrollbar.h"

#include <QtCore/QDebug>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTimer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

// Wait before measuring, which gives the layout time to settle the width and the scroll bar's
// visibility.
constexpr int kColumnWidthDelayMs = 50;

struct PlaylistsTextMetrics {
    int pointSize;
    int height;
    int durationWidth;
    int padding;
};

// One entry per text size from small to huge, in the order of the FontSize values, which serve as
// indexes.
constexpr PlaylistsTextMetrics kPlaylistsMetrics[] = {
    {8, 18, 75, 5},
    {11, 24, 93, 6},
    {17, 36, 138, 8},
    {23, 48, 184, 10},
};

const PlaylistsTextMetrics& playlistsMetricsFor(FontSize size) {
    const int i = static_cast<int>(size);
    // A value outside 0 to 3 falls back to the second entry instead of reading past the table.
    return kPlaylistsMetrics[i >= 0 && i <= 3 ? i : 1];
}

} // namespace

PlaylistsView::PlaylistsView(QWidget* parent) : ZvFrame(parent), fontSize_(configuredFontSize()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    header_ = new PlaylistsHeader(Qt::Horizontal, this);
    header_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The count column is narrower than the style's smallest section.
    header_->setMinimumSectionSize(1);
    layout->addWidget(header_);

    scrollArea_ = new QScrollArea(this);
    // Lets the content widget follow the width of the visible area instead of keeping its own
    // size.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalBar_ = new ZvScrollBar(scrollArea_);
    horizontalBar_ = new ZvScrollBar(scrollArea_);
    horizontalBar_->setOrientation(Qt::Horizontal);
    scrollArea_->setVerticalScrollBar(verticalBar_);
    scrollArea_->setHorizontalScrollBar(horizontalBar_);
    auto* content = new QWidget(scrollArea_);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    accordion_ = new Accordion(content);
    accordion_->setSpacing(0);
    accordion_->layout()->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(accordion_);
    // Takes up the spare height, so that a few rows stay at the top instead of being spread out.
    contentLayout->addStretch();
    scrollArea_->setWidget(content);
    layout->addWidget(scrollArea_);

    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &PlaylistsView::onStyleChange);
}

void PlaylistsView::setObjectNames(const QString& name) {
    setObjectName(name);
    scrollArea_->setObjectName(name + QStringLiteral("-scrollarea"));
}

// Accepts null, which leaves an empty list. The old model is disconnected first, otherwise its
// changes would still rebuild the rows.
void PlaylistsView::setModel(QSortFilterProxyModel* model) {
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    header_->setModel(model);
    if (model_) {
        connect(model_, &QAbstractItemModel::modelReset, this, &PlaylistsView::redoList);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &PlaylistsView::redoList);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &PlaylistsView::redoList);
        // Sections exist only once the header has its model, so hiding and fixing them comes after
        // header_->setModel. Fixed sections cannot be dragged by the user, which keeps the titles
        // in line with the rows.
        for (int section : {0, 4, 5})
            header_->setSectionHidden(section, true);
        for (int section : {1, 2, 3})
            header_->setSectionResizeMode(section, QHeaderView::Fixed);
    }
    updateHeader();
    redoList();
}

void PlaylistsView::clearSelection() const {
    for (PlaylistRow* row : rows())
        row->clearSelection();
}

// The flag is stored as well as applied, because redoList reads it for rows made later;
// setDragEnabled works the same way.
void PlaylistsView::setEditingEnabled(bool enabled) {
    editingEnabled_ = enabled;
    for (PlaylistRow* row : rows())
        row->setEditingEnabled(enabled);
}

void PlaylistsView::setDragEnabled(bool enabled) {
    dragEnabled_ = enabled;
    for (PlaylistRow* row : rows())
        row->setDragEnabled(enabled);
}

// Remembered even if no such row exists yet: redoList sends the number again after each rebuild.
void PlaylistsView::selectPlaylist(int playlistNumber) {
    selectedPlaylist_ = playlistNumber;
    emit reselectPlaylist(playlistNumber);
}

int PlaylistsView::selectedPlaylist() const { return selectedPlaylist_; }

// Collected afresh from the accordion at each call, so no list of row pointers is left behind when
// the rows are replaced.
QList<PlaylistRow*> PlaylistsView::rows() const {
    QList<PlaylistRow*> list;
    for (Collapse* section : accordion_->collapses())
        if (auto* row = qobject_cast<PlaylistRow*>(section))
            list.append(row);
    return list;
}

// Returns null for an unknown number, which the callers below turn into false, 0 or no action.
PlaylistRow* PlaylistsView::row(int playlistNumber) const {
    for (PlaylistRow* row : rows())
        if (row->playlistNumber() == playlistNumber)
            return row;
    return nullptr;
}

PlaylistsHeader* PlaylistsView::header() const { return header_; }

bool PlaylistsView::isExpanded(int playlistNumber) const {
    PlaylistRow* found = row(playlistNumber);
    return found && found->isExpanded();
}

int PlaylistsView::entryCount(int playlistNumber) const {
    PlaylistRow* found = row(playlistNumber);
    return found ? found->entryCount() : 0;
}

// Calls the one matching row directly, unlike the renamePlaylist signal, which goes to all rows.
// The result tells the caller whether the row was there.
bool PlaylistsView::requestPlaylistRename(int playlistNumber) const {
    PlaylistRow* found = row(playlistNumber);
    if (!found)
        return false;
    found->renamePlaylist(playlistNumber);
    return true;
}

void PlaylistsView::expandPlaylist(int playlistNumber) {
    if (PlaylistRow* found = row(playlistNumber))
        found->expand();
}

void PlaylistsView::collapsePlaylist(int playlistNumber) {
    if (PlaylistRow* found = row(playlistNumber))
        found->collapse();
}

// The editor's selection belongs to the playlist it showed before, so it is cleared before the
// number changes. The row is deselected even when there is no editor model.
void PlaylistsView::handlePlaylistEdit(int playlistNumber) {
    PlaylistEditorModel* editor = Session::instance()->previewPlaylistEditorModel();
    if (editor) {
        if (PlaylistSelectionModel* selection = editor->selectionModel())
            selection->clearSelection();
        editor->setPlaylistNumber(static_cast<unsigned int>(playlistNumber));
    }
    if (PlaylistRow* found = row(playlistNumber))
        found->clearSelection();
}

void PlaylistsView::redoList() {
    accordion_->clear();
    if (!model_)
        return;
    QAbstractItemModel* source = model_->sourceModel();
    const int count = model_->rowCount();
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = model_->index(i, playlistcolumns::kNumber);
        if (!index.isValid()) {
            qWarning() << "Invalid index " << index;
            continue;
        }
        auto* row = new PlaylistRow(this);
        row->setEditingEnabled(editingEnabled_);
        row->setDragEnabled(dragEnabled_);
        row->setObjectNames(objectName() + QStringLiteral("-row-") + QString::number(i));
        // The marks let the style treat the ends of the list differently; a single playlist gets
        // both, as i is 0 and count - 1 is 0 too.
        if (i == 0)
            setPropertyAndRepolish(row, "firstitem", QStringLiteral("true"));
        if (i == count - 1)
            setPropertyAndRepolish(row, "lastitem", QStringLiteral("true"));
        row->setData(index);

        // Connected to the source model, not the proxy, so the indexes passed to the row are
        // source indexes and their row numbers may differ from the sorted order.
        if (source)
            connect(source, &QAbstractItemModel::dataChanged, row, &PlaylistRow::onDataChanged);
        // The number is stored before the signal goes out, so a receiver that asks
        // selectedPlaylist() gets the new value.
        connect(row, &PlaylistRow::playlistSelected, this, [this](int number) {
            selectedPlaylist_ = number;
            emit playlistSelected(number);
        });
        connect(row, &PlaylistRow::playlistUnselected, this, [this](int number) {
            // Resets only if this playlist is still the current one: when 5 is selected before 3
            // reports its loss, the late report from 3 leaves 5 in place.
            if (number == selectedPlaylist_)
                selectedPlaylist_ = 0;
            emit playlistUnselected(number);
        });
        connect(row, &PlaylistRow::displayContextMenu, this, &PlaylistsView::displayContextMenu);
        connect(header_, &PlaylistsHeader::headerAdjusted, row, &PlaylistRow::setDimensions);
        connect(this, &PlaylistsView::reselectPlaylist, row, &PlaylistRow::reselectPlaylist);
        connect(this, &PlaylistsView::renamePlaylist, row, &PlaylistRow::renamePlaylist);
        accordion_->addCollapse(row);
    }
    // The new rows know nothing of the earlier selection, so the remembered number is sent to them
    // once all are connected.
    emit reselectPlaylist(selectedPlaylist_);
    // Rows get their widths only through headerAdjusted, so the header has to be updated again
    // after a rebuild. If the list is long enough to scroll, it is moved to its end, where the
    // highest numbers are. The timer is bound to the view and does not fire after its destruction.
    QTimer::singleShot(kColumnWidthDelayMs, this, [this] {
        updateHeader();
        if (verticalBar_->isVisible())
            verticalBar_->setValue(verticalBar_->maximum());
    });
}

// Counts of 7, 12 and 130 give 3 digits; an empty list gives 1, the length of "0".
void PlaylistsView::updateCountWidth() {
    int largest = 0;
    if (model_) {
        for (int i = 0; i < model_->rowCount(); ++i)
            largest =
                std::max(largest, model_->index(i, playlistcolumns::kEntryCount).data().toInt());
    }
    countDigits_ = static_cast<int>(QString::number(largest).size());
}

void PlaylistsView::updateHeader() {
    updateCountWidth();
    const PlaylistsTextMetrics& metrics = playlistsMetricsFor(fontSize_);
    PlaylistsHeader::Dimensions dimensions;
    dimensions.pointSize = metrics.pointSize;
    dimensions.height = metrics.height;
    dimensions.durationWidth = metrics.durationWidth;
    dimensions.padding = metrics.padding;
    // Allows one point size per digit plus the padding: at medium text, two digits need 6 + 11 * 2
    // = 28.
    dimensions.countWidth = metrics.padding + metrics.pointSize * countDigits_;
    dimensions.totalWidth = width();
    // The name column takes what the others leave. With a width of 400, medium text and two digits
    // it gets 400 - 24 - 28 - 93 = 255, less the vertical scroll bar while that is visible.
    dimensions.nameWidth = dimensions.totalWidth - dimensions.height - dimensions.countWidth -
                           dimensions.durationWidth;
    if (verticalBar_->isVisible())
        dimensions.nameWidth -= verticalBar_->width();
    // A view too narrow for the fixed columns keeps its previous widths rather than passing on
    // zero or negative ones.
    if (dimensions.nameWidth < 1)
        return;
    header_->adjustHeaders(dimensions);
}

void PlaylistsView::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt != TEXT_SIZE)
        return;
    // Stored because updateHeader reads the member, also on later resizes and rebuilds.
    fontSize_ = fontSizeFromVariant(value);
    updateHeader();
    update();
}

void PlaylistsView::resizeEvent(QResizeEvent* event) {
    ZvFrame::resizeEvent(event);
    updateHeader();
}

void PlaylistsView::showEvent(QShowEvent* event) {
    ZvFrame::showEvent(event);
    // Measured again after showing, as the scroll bar counts as visible only once the view itself
    // is on screen.
    QTimer::singleShot(kColumnWidthDelayMs, this, &PlaylistsView::updateHeader);
}

} // namespace tessarine
