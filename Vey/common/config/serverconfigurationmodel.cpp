/*
 * Maps table cells onto the getters and setters of the show configuration and keeps no copy of the
 * values, so each read asks the wrapper afresh. Writes go out through setData, and views learn of
 * changes through the wrapper's signals, which all end in onReset. addShow and deleteShow read the
 * whole list, change it and write it back through the same setData. Until setShowConfiguration has
 * supplied a configuration, cells read as empty and writes return false.
 */
#include "common/config/serverconfigurationmodel.h"

#include "common/session/guishowconfiguration.h"

#include "glimvane/timecode/timecode_enums.h"

#include <QtCore/QDebug>

namespace tessarine {

// These two names are what showList offers while the server's list is blank.
const QString ServerConfigurationModel::NONE_SHOW = QStringLiteral("-");
const QString ServerConfigurationModel::DEFAULT_SHOW = QStringLiteral("default");
const QString ServerConfigurationModel::TIMECODE_SOURCE_INTERNAL = QStringLiteral("internal0");
const QString ServerConfigurationModel::TIMECODE_SOURCE_EXTERNAL = QStringLiteral("analog0");

namespace {

// The enumerator's value is the column number, so the order is the table's layout. The count must
// stay last: columnCount and the range sent by onReset follow from it. A new column also needs its
// case in headerData, data and setData.
enum Column {
    kAutoSaveColumn,
    kAutoStartShowColumn,
    kAutoStartPlayStateColumn,
    kAutoStartShowListColumn,
    kTimecodeEnabledColumn,
    kTimecodeSourceColumn,
    kTimecodeFormatColumn,
    kConfigurationColumnCount,
};

} // namespace

ServerConfigurationModel::ServerConfigurationModel(QObject* parent) : QAbstractTableModel(parent) {
    onReset();
}

ServerConfigurationModel::~ServerConfigurationModel() = default;

void ServerConfigurationModel::setShowConfiguration(
    std::shared_ptr<GUIShowConfiguration> configuration) {
    configuration_ = std::move(configuration);
    // A null configuration is accepted and leaves the model empty: data and setData test for it
    // before each access.
    if (!configuration_)
        return;
    GUIShowConfiguration* source = configuration_.get();
    connect(source, &GUIShowConfiguration::autoSaveChanged, this,
            &ServerConfigurationModel::onReset);
    connect(source, &GUIShowConfiguration::autoStartShowChanged, this,
            &ServerConfigurationModel::onReset);
    connect(source, &GUIShowConfiguration::autoStartPlayStateChanged, this,
            &ServerConfigurationModel::onReset);
    // The list is a column of its own: a change made on the server shows too.
    connect(source, &GUIShowConfiguration::autoStartShowListChanged, this,
            &ServerConfigurationModel::onReset);
    connect(source, &SceneObjectWrapper::reset, this, &ServerConfigurationModel::onReset);
    connect(source, &GUIShowConfiguration::timecodeEnabledChanged, this,
            &ServerConfigurationModel::onReset);
    connect(source, &GUIShowConfiguration::timecodeSourceChanged, this,
            &ServerConfigurationModel::onReset);
    connect(source, &GUIShowConfiguration::timecodeFormatChanged, this,
            &ServerConfigurationModel::onReset);
}

// The reset makes views drop their indexes and read everything again. The dataChanged after it
// serves listeners that follow only that signal; it spans columns 0 to 6 of the single row, and
// its empty role list means that any role may have changed. The call from the constructor reaches
// nobody, as nothing can be connected yet.
void ServerConfigurationModel::onReset() {
    beginResetModel();
    endResetModel();
    Q_EMIT dataChanged(index(0, 0), index(0, kConfigurationColumnCount - 1), {});
}

int ServerConfigurationModel::rowCount(const QModelIndex& parent) const {
    // A table: rows have no children.
    return parent.isValid() ? 0 : 1;
}

int ServerConfigurationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kConfigurationColumnCount;
}

Qt::ItemFlags ServerConfigurationModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant ServerConfigurationModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kAutoSaveColumn: return tr("Auto save");
    case kAutoStartShowColumn: return tr("Auto start show");
    case kAutoStartPlayStateColumn: return tr("Auto start playstate");
    case kAutoStartShowListColumn: return tr("Auto start show list");
    case kTimecodeEnabledColumn: return tr("Enable timecode");
    case kTimecodeSourceColumn: return tr("Timecode source");
    case kTimecodeFormatColumn: return tr("Timecode format");
    default: return {};
    }
}

// Needs a configuration; the callers check for one first. The text "a, My Show ,b" gives "a", "My
// Show" and "b", while "a,,b" keeps an empty name in the middle because split does not skip empty
// parts.
QStringList ServerConfigurationModel::showList() const {
    // Names are split at commas only; blanks around a name are the list's layout, blanks
    // inside it are the name's own.
    QStringList names;
    const QString text = configuration_->autoStartShowList();
    if (text.trimmed().isEmpty())
        return {NONE_SHOW, DEFAULT_SHOW};
    for (const QString& name : text.split(QLatin1Char(',')))
        names.append(name.trimmed());
    return names;
}

QVariant ServerConfigurationModel::data(const QModelIndex& index, int role) const {
    // Only the display role is answered, so an editor asking for the edit role gets an empty
    // value.
    if (!configuration_ || index.row() < 0 || index.column() < 0 || !index.model() ||
        role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kAutoSaveColumn: return configuration_->autoSave();
    case kAutoStartShowColumn: return configuration_->autoStartShow();
    case kAutoStartPlayStateColumn: return configuration_->autoStartPlayState();
    case kAutoStartShowListColumn: return showList();
    case kTimecodeEnabledColumn: return configuration_->timecodeEnabled();
    case kTimecodeSourceColumn: return configuration_->timecodeSource();
    case kTimecodeFormatColumn:
        return QString::fromStdString(toStr(configuration_->timecodeFormat()));
    default: return QString();
    }
}

// Emits nothing itself: a view sees the new value once the wrapper signals the change. An invalid
// index has column -1 and ends in the default case. The list column is read as a string list but
// must be written as one comma-separated string.
bool ServerConfigurationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!configuration_ || role != Qt::EditRole)
        return false;
    switch (index.column()) {
    case kAutoSaveColumn: configuration_->setAutoSave(value.toBool()); return true;
    case kAutoStartShowColumn: configuration_->setAutoStartShow(value.toString()); return true;
    case kAutoStartPlayStateColumn:
        configuration_->setAutoStartPlayState(value.toString());
        return true;
    case kAutoStartShowListColumn:
        configuration_->setAutoStartShowList(value.toString());
        return true;
    case kTimecodeEnabledColumn: configuration_->setTimecodeEnabled(value.toBool()); return true;
    case kTimecodeSourceColumn: configuration_->setTimecodeSource(value.toString()); return true;
    case kTimecodeFormatColumn: {
        TimecodeFormat format{};
        // The format travels as text in both directions, toStr in data and fromStr here. Text that
        // fromStr does not accept returns false before the setter is reached, so the current
        // format stays.
        if (!fromStr(value.toString().toStdString(), format))
            return false;
        configuration_->setTimecodeFormat(format);
        return true;
    }
    default: return false;
    }
}

// Joins without blanks, so a list read as "a , b" goes back as "a,b".
bool ServerConfigurationModel::writeShowList(const QStringList& names) {
    return setData(index(0, kAutoStartShowListColumn), names.join(QLatin1Char(',')), Qt::EditRole);
}

bool ServerConfigurationModel::addShow(const QString& name) {
    if (!configuration_)
        return false;
    if (name.contains(QLatin1Char(','))) {
        qWarning() << "A show name holding a comma cannot be offered for auto start:" << name;
        return false;
    }
    // On a blank server list this starts from the two stand-by names, so adding "x" writes
    // "-,default,x" and those choices stay on offer. A name already present counts as success and
    // sends nothing.
    QStringList names = showList();
    if (names.contains(name))
        return true;
    names.append(name);
    return writeShowList(names);
}

bool ServerConfigurationModel::deleteShow(const QString& name) {
    if (!configuration_)
        return false;
    QStringList names = showList();
    if (!names.contains(name))
        return true;
    // Removing the only name writes an empty text, which showList then reads back as the two
    // stand-by names, not as an empty list.
    names.removeAll(name);
    return writeShowList(names);
}

} // namespace tessarine

#include "moc_serverconfigurationmodel.cpp"
