#pragma once
// A time of at most 99:59:59.999 shown as hours, minutes, seconds and a fraction of 0 to 3
// digits, edited one part at a time: double-clicking a part turns it into a small field;
// Return, or leaving the field with an acceptable changed entry, commits it; a rejected key or
// a focus loss otherwise cancels it. The value is a count of milliseconds.
#include "common/vey_export.h"

#include <QtCore/QMap>
#include <QtWidgets/QFrame>

#include <cstddef>

class QIntValidator;
class QStackedWidget;

namespace tessarine {

class ZvEdit;
class ZvLabel;

class VEY_EXPORT TimecodeEdit : public QFrame {
    Q_OBJECT
    Q_PROPERTY(qint64 timecode READ timecode WRITE setTimecode NOTIFY timecodeChanged)
    Q_PROPERTY(qint64 minTimecode READ minTimecode WRITE setMinTimecode NOTIFY minTimecodeChanged)
    Q_PROPERTY(qint64 maxTimecode READ maxTimecode WRITE setMaxTimecode NOTIFY maxTimecodeChanged)
    Q_PROPERTY(size_t decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged)
public:
    enum ValueType : int { Hours = 0, Minutes = 1, Seconds = 2, Fraction = 3 };

    // One part: a label while not editing, a field while editing, in one stack.
    struct VEY_EXPORT ValueWidgets {
        ValueWidgets() = default;
        explicit ValueWidgets(TimecodeEdit* owner);
        void setInEditMode(bool on) const;

        QStackedWidget* stack = nullptr;
        ZvLabel* label = nullptr;
        ZvEdit* edit = nullptr;
    };

    // 99:59:59.999, the longest time the edit shows.
    static constexpr qint64 kLongestTimecode = 359'999'999;

    explicit TimecodeEdit(QWidget* parent = nullptr);

    qint64 timecode() const;
    void setTimecode(const qint64& ms);
    size_t decimals() const;
    // More than 3 counts as 3.
    void setDecimals(size_t decimals);
    qint64 maxTimecode() const;
    // Lowered to 99:59:59.999 and raised to the minimum.
    void setMaxTimecode(qint64 ms);
    qint64 minTimecode() const;
    // Stored as it comes; when it exceeds the maximum, the minimum wins.
    void setMinTimecode(qint64 ms);

    // The widgets of one part, for inspection.
    ValueWidgets part(ValueType type) const;

Q_SIGNALS:
    // The operator committed a part (also when the time stayed the same).
    void timecodeEdited();
    void timecodeChanged();
    void decimalsChanged();
    void maxTimecodeChanged();
    void minTimecodeChanged();

private Q_SLOTS:
    void handleEditingRequest();
    void resetTime(qint64 timecode, size_t decimals, bool force = false);
    void startEditing(tessarine::TimecodeEdit::ValueType type);
    void stopEditing(bool accept);

private:
    qint64 timecode_ = 0;
    size_t decimals_ = 3;
    qint64 minTimecode_ = 1;
    qint64 maxTimecode_ = kLongestTimecode;
    QMap<ValueType, ValueWidgets> parts_;
    QIntValidator* fractionValidator_ = nullptr;
    ZvLabel* decimalPointLabel_ = nullptr;
};

} // namespace tessarine
