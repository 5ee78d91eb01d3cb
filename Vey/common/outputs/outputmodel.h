#pragma once
// One video output of the server as a single row of 34 columns: its mode, timing, link, monitor,
// EDID and override, its role as preview or program target and that target's background colour.
// Cells are read live from the scene wrappers; every edit goes to the server as a method call
// through the session, and the row changes only when the server's state comes back.
#include "common/vey_export.h"

#include "glimvane/core/variant.h"

#include <QtCore/QAbstractTableModel>
#include <QtGui/QColor>

#include <memory>

namespace tessarine {

class GUIMapping;
class GUIOutput;
class GUIPlayer;
class Object;

class VEY_EXPORT OutputModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 34;

    explicit OutputModel(QObject* parent = nullptr);
    ~OutputModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column 16 (target) and 26 (background colour) with the edit role send their change; the
    // row itself stays as it is until the server answers.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setOutput(std::shared_ptr<GUIOutput> output);
    void setPlayer(std::shared_ptr<GUIPlayer> player);
    void setPreviewMapping(std::shared_ptr<GUIMapping> mapping);
    void setProgramMapping(std::shared_ptr<GUIMapping> mapping);

    void sendTarget(const QString& target);
    void sendBackgroundColor(const QColor& color);
    void sendModelineId(const QString& modelineId, bool maxLinkRate);
    void sendEdidOverride(const QString& filename, const QString& edid, const QString& modelineId,
                          bool maxLinkRate) const;
    void resetEdid() const;
    void sendCommand(Object* object, const QString& method, const QString& description,
                     const VariantMap& arguments) const;

    // The mapping whose target is this output (the preview one when both are), or null.
    GUIMapping* getMapping() const;
    QString formatFieldFreq(double hertz) const;
    QString formatLineFreq(double hertz) const;

public Q_SLOTS:
    void onReset();

private:
    QVariant cell(int column) const;
    QString fieldFrequencyText() const;
    QString lineFrequencyText() const;
    QString targetText() const;

    std::shared_ptr<GUIOutput> output_;
    std::shared_ptr<GUIPlayer> player_;
    std::shared_ptr<GUIMapping> previewMapping_;
    std::shared_ptr<GUIMapping> programMapping_;
};

} // namespace tessarine
