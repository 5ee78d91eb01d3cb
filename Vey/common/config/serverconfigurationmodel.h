#pragma once
// The server's show configuration as a table of one row and seven columns (auto save, auto
// start show, its play state, the list of shows offered for it, timecode on, its source and
// its format), read with data and written with setData through the show configuration
// wrapper, which sends every change to the server. Every change the wrapper reports resets the
// model. The list of auto-start shows is a comma-separated text on the server; names are kept
// as they are, blanks included, and a name holding a comma is refused.
#include "common/vey_export.h"

#include <QtCore/QAbstractTableModel>

#include <memory>

namespace tessarine {

class GUIShowConfiguration;

class VEY_EXPORT ServerConfigurationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static const QString NONE_SHOW;
    static const QString DEFAULT_SHOW;
    static const QString TIMECODE_SOURCE_INTERNAL;
    static const QString TIMECODE_SOURCE_EXTERNAL;

    explicit ServerConfigurationModel(QObject* parent = nullptr);
    ~ServerConfigurationModel() override;

    void setShowConfiguration(std::shared_ptr<GUIShowConfiguration> configuration);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Adds the name to the auto-start list unless it is there already; false for a name that
    // holds a comma (it would read back as two) or before a configuration is given.
    bool addShow(const QString& name);
    // Removes every entry equal to the name.
    bool deleteShow(const QString& name);

public Q_SLOTS:
    void onReset();

private:
    QStringList showList() const;
    bool writeShowList(const QStringList& names);

    std::shared_ptr<GUIShowConfiguration> configuration_;
};

} // namespace tessarine
