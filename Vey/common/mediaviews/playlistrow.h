#pragma once
// One playlist in the playlists tab: a collapsible row whose title shows number and name,
// duration and entry count, and whose content lists the playlist's entries. The row is
// selected by a press, renamed in place, opens the context menu on a right press, drags the
// whole playlist out, and expands by itself while a surface drag hovers over it.
#include "common/vey_export.h"
#include "common/widgets/collapse.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QPoint>

class QMimeData;
class QStackedWidget;

namespace tessarine {

class CollapseButton;
class ElidedLabel;
class PlaylistContainer;
class PlaylistModel;
class StringEdit;
class ZvLabel;

class VEY_EXPORT PlaylistRow : public Collapse {
    Q_OBJECT
public:
    explicit PlaylistRow(QWidget* parent = nullptr);

    // The row takes name; its parts take name followed by "-name", "-editor", "-duration",
    // "-count", "-collapse", the entries' container "-entries" and the list of entries inside
    // it "-playlist".
    void setObjectNames(const QString& name);
    // Any column of the playlist's row in the playlist library table.
    void setData(const QModelIndex& index);
    int playlistNumber() const;
    int entryCount() const;
    // The entries of the playlist; the row owns it.
    PlaylistModel* entriesModel() const;

    void openEditor();
    void closeEditor();
    void handleToggle(bool checked);
    void handleRowSelection();
    void handleRowUnselection();
    void handleDragStart();
    // What a drag of this row carries; null while the playlist provider has no playlist of the
    // row's number (the row outlived its playlist), so such a row is never dragged.
    QMimeData* createDragData() const;

public Q_SLOTS:
    void setDimensions(int column, int width, int height);
    void reselectPlaylist(int playlistNumber);
    void renamePlaylist(int playlistNumber);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);
    void clearSelection();
    void setEditingEnabled(bool enabled);
    void setDragEnabled(bool enabled);

Q_SIGNALS:
    void playlistSelected(int playlistNumber);
    void playlistUnselected(int playlistNumber);
    void displayContextMenu(int playlistNumber);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    void buildTitle();
    void buildContent();

    int playlistNumber_ = 0;
    int entryCount_ = 0;
    QString storedName_;
    PlaylistModel* entries_ = nullptr;
    PlaylistContainer* entriesContainer_ = nullptr;
    QStackedWidget* nameStack_ = nullptr;
    StringEdit* editor_ = nullptr;
    ElidedLabel* nameLabel_ = nullptr;
    ZvLabel* durationLabel_ = nullptr;
    ZvLabel* countLabel_ = nullptr;
    CollapseButton* collapseButton_ = nullptr;
    // Header column to position in the title layout.
    QMap<int, int> columnPositions_{{1, 0}, {2, 1}, {3, 2}};
    bool editingEnabled_ = true;
    bool dragEnabled_ = true;
    QPoint pressPosition_;
};

} // namespace tessarine
