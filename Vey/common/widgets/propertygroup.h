#pragma once
// Caption-over-widget pairs arranged in rows, left to right, each pair followed by a stretch.
#include "common/vey_export.h"

#include <QtWidgets/QFrame>

class QHBoxLayout;
class QVBoxLayout;

namespace tessarine {

class VEY_EXPORT PropertyGroup : public QFrame {
    Q_OBJECT
public:
    explicit PropertyGroup(QWidget* parent = nullptr);

    // Starts a new row; later pairs go into it.
    void nextRow();
    void addWidget(const QString& caption, QWidget* widget);

private:
    QVBoxLayout* mainLayout_;
    QHBoxLayout* currentRow_ = nullptr;
};

} // namespace tessarine
