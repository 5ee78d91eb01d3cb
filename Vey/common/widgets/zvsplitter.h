#pragma once
// The two-pane splitter of the views. Each pane may be wrapped in a collapsible section with a
// title bar; collapsing one pane expands the other, a drag far past the handle folds the pane
// it runs over, and the splitter state is saved in a configuration option after every move.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtWidgets/QSplitter>

namespace tessarine {

class Collapse;
class Configuration;

class VEY_EXPORT ZvSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit ZvSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Wraps the widget in a pane with a title bar; collapsedSize counts for vertical splitters
    // only (the height a folded pane keeps, 0 to hide its content). A pane not shown goes in
    // hidden, for the caller to show.
    void addCollapsibleWidget(QWidget* widget, const QString& title, int collapsedSize = 0,
                              bool shown = true);
    // A pane for a widget still to be made: the widget made with the returned parent is placed
    // by addCollapsibleWidget, in the pane made here (with the collapsedSize given there). A widget
    // moved into a pane once built is styled again, all it holds. abandonCollapsible deletes a pane
    // left unused.
    QWidget* prepareCollapsible(const QString& title, int collapsedSize = 0);
    void abandonCollapsible(QWidget* room);
    // Takes the widget out of its pane (not deleted) and deletes the pane.
    void removeCollapsibleWidget(QWidget* widget);
    void updateStyles();
    void disableHandle();
    int getClosestPixelPosition(int index, double fraction);
    void moveHandleToPosition(int index, int position);

    // The panes at index 0 and 1 as collapsible sections of the splitter's orientation.
    Collapse* getFirstCollapse() const;
    Collapse* getSecondCollapse() const;
    bool isFirstCollapsed() const;
    bool isSecondCollapsed() const;

    void setConfiguration(Configuration* configuration, ConfigurationOption option,
                          const QString& group);
    // Until the operator's sizes are stored, the splitter keeps the proportions of these at
    // whatever length it gets.
    void setDefaultSizes(const QList<int>& sizes);
    bool hasStoredConfiguration() const;
    void saveConfiguration() const;
    void restoreConfiguration();
    void resetConfiguration();

    // The object name of a pane's wrapper: "Media Library" gives "media-library-collapse".
    static QString collapseObjectName(const QString& title);

public Q_SLOTS:
    void collapseFirstWidget() const;
    void collapseSecondWidget() const;
    void expandFirstWidget() const;
    void expandSecondWidget() const;

Q_SIGNALS:
    void firstWidgetCollapsed() const;
    void secondWidgetCollapsed() const;
    void firstWidgetExpanded() const;
    void secondWidgetExpanded() const;
    // The operator opened or folded a pane: by its title bar, or by dragging a handle past it.
    void paneToggledByOperator() const;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private Q_SLOTS:
    void handleMousePrecedes(int distance);
    void handleMouseTrails(int distance);
    void handleDragStarted();

private:
    Collapse* collapseAt(int index) const;
    // A pane with its title bar, in the splitter but not placed.
    Collapse* makeCollapse(const QString& title, int collapsedSize);
    void applyDefaultSizes();
    // Styles the pane at index again where its place's flags changed.
    void updateStyleAt(int index, int last);

    Configuration* configuration_ = nullptr;
    ConfigurationOption option_ = ConfigurationOption{};
    QString group_;
    QList<int> defaultSizes_;
    bool toggled_ = false;
    // The sizes are the defaults' (none stored, none set by a pane since): a resize applies
    // them again.
    bool followsDefaults_ = false;
    QMap<QWidget*, int> collapsibles_;
    // Panes prepared for a widget still to be made, by the parent given out for it.
    QHash<QWidget*, Collapse*> prepared_;
    // A pane being made: the splitter takes it in when it is placed, not when it is born.
    bool makingCollapse_ = false;
};

} // namespace tessarine
