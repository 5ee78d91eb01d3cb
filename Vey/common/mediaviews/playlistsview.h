#pragma once
// The list of the playlists tab: a header of column titles above a scrolling accordion with one
// PlaylistRow per playlist. The rows are made anew from the model on every change of the list;
// the view remembers which playlist is selected and selects it again after each rebuild.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QVariant>

class QScrollArea;
class QSortFilterProxyModel;

namespace tessarine {

class Accordion;
class PlaylistRow;
class PlaylistsHeader;
class ZvScrollBar;

class VEY_EXPORT PlaylistsView : public ZvFrame {
    Q_OBJECT
public:
    explicit PlaylistsView(QWidget* parent = nullptr);

    // The view takes name, its scroll area name + "-scrollarea"; rows are named from it.
    void setObjectNames(const QString& name);
    void setModel(QSortFilterProxyModel* model);
    void clearSelection() const;
    void setEditingEnabled(bool enabled);
    void setDragEnabled(bool enabled);
    void selectPlaylist(int playlistNumber);
    bool isExpanded(int playlistNumber) const;
    int entryCount(int playlistNumber) const;
    bool requestPlaylistRename(int playlistNumber) const;
    void updateHeader();
    void updateCountWidth();

    int selectedPlaylist() const;
    PlaylistRow* row(int playlistNumber) const;
    QList<PlaylistRow*> rows() const;
    PlaylistsHeader* header() const;

public Q_SLOTS:
    void expandPlaylist(int playlistNumber);
    void collapsePlaylist(int playlistNumber);
    void handlePlaylistEdit(int playlistNumber);
    void redoList();
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

Q_SIGNALS:
    void playlistSelected(int playlistNumber);
    void playlistUnselected(int playlistNumber);
    void reselectPlaylist(int playlistNumber);
    void renamePlaylist(int playlistNumber);
    void displayContextMenu(int playlistNumber);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    FontSize fontSize_ = Medium;
    Accordion* accordion_ = nullptr;
    PlaylistsHeader* header_ = nullptr;
    QSortFilterProxyModel* model_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    ZvScrollBar* verticalBar_ = nullptr;
    ZvScrollBar* horizontalBar_ = nullptr;
    int countDigits_ = 1;
    bool editingEnabled_ = true;
    bool dragEnabled_ = true;
    int selectedPlaylist_ = 0;
};

} // namespace tessarine
