#pragma once
// The texts of the video output panel by the label of their row.
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

namespace tessarine::test {

// The value label beside a row label of the panel.
inline QString valueOf(const QWidget& panel, const QString& rowLabel) {
    for (const QGridLayout* grid : panel.findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            const auto* label = qobject_cast<const ZvLabel*>(grid->itemAt(i)->widget());
            if (!label || label->text() != rowLabel)
                continue;
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            if (const QLayoutItem* item = grid->itemAtPosition(row, 1))
                if (const auto* value = qobject_cast<const ZvLabel*>(item->widget()))
                    return value->text();
        }
    }
    return QStringLiteral("<no row %1>").arg(rowLabel);
}

} // namespace tessarine::test
