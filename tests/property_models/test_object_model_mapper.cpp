// The object model mapper over a plain table model: navigation, what it writes into its
// targets and when, and what a target's change writes into the model.
#include "framework/qt_message_capture.h"

#include "common/models/objectmodelmapper.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace tessarine::test {

// Runs an ObjectModelMapper between a table model and plain QObject targets and checks both
// directions. The control counts the writes to its two notifying properties and emits their signal
// on each write, even for an equal value, so a mapper that answered its own writes would be
// noticed. The model records each setData call before passing it on. A test maps properties to
// columns, selects a row, then compares the control's text, its write count and the recorded
// edits.
class MappedControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString endAction READ endAction WRITE setEndAction NOTIFY endActionChanged)
    Q_PROPERTY(
        QString endActionMode READ endActionMode WRITE setEndActionMode NOTIFY endActionModeChanged)
    Q_PROPERTY(QString fixed READ fixed WRITE setFixed)
public:
    QString endAction() const { return endAction_; }
    void setEndAction(const QString& v) {
        ++writes;
        endAction_ = v;
        Q_EMIT endActionChanged();
    }
    QString endActionMode() const { return endActionMode_; }
    void setEndActionMode(const QString& v) {
        ++writes;
        endActionMode_ = v;
        Q_EMIT endActionModeChanged();
    }
    QString fixed() const { return {}; }
    void setFixed(const QString&) {}

    // Counts calls of the two notifying setters whoever makes them, so a test that measures one
    // step has to zero it just before that step.
    int writes = 0;

Q_SIGNALS:
    void endActionChanged();
    void endActionModeChanged();

private:
    QString endAction_, endActionMode_;
};

namespace {

// Rows "r<row>c<column>", three columns; edits are counted.
class CountingModel : public QStandardItemModel {
public:
    // The model takes ownership of the items. Filling it with setItem does not pass through
    // setData, so edits starts out empty. With 3 rows the last cell reads "r2c2".
    explicit CountingModel(int rows) : QStandardItemModel(rows, 3) {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 3; ++column)
                setItem(row, column, new QStandardItem(QString("r%1c%2").arg(row).arg(column)));
    }
    // Records the call before the base class handles it, so an attempt counts even if the base
    // refuses it. Changing an item with setText bypasses this override, which lets a test alter
    // the model without adding to edits.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        edits.push_back({index.row(), index.column(), role, value.toString()});
        return QStandardItemModel::setData(index, value, role);
    }
    struct Edit {
        int row, column, role;
        QString value;
        bool operator==(const Edit&) const = default;
    };
    std::vector<Edit> edits;
};

// On an empty model toFirst and toLast still signal, but the row stays 0 and nothing is written.
// At either end toNext and toPrevious do nothing at all. For example, 3 rows from row 1 with
// toNext give row 2, one signal and the text "r2c1".
TEST(ObjectModelMapper, NavigatesAsItsTableSays) {
    const struct {
        int rows;
        int start; // set with setCurrentIndex first (when within the rows)
        void (ObjectModelMapper::*move)();
        int row;
        bool signalled;
    } cases[] = {
        {0, 0, &ObjectModelMapper::toFirst, 0, true},
        {0, 0, &ObjectModelMapper::toLast, 0, true},
        {3, 1, &ObjectModelMapper::toFirst, 0, true},
        {3, 0, &ObjectModelMapper::toLast, 2, true},
        {3, 2, &ObjectModelMapper::toNext, 2, false},
        {3, 1, &ObjectModelMapper::toNext, 2, true},
        {3, 2, &ObjectModelMapper::toPrevious, 1, true},
        {3, 0, &ObjectModelMapper::toPrevious, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows from " << c.start);
        CountingModel model(c.rows);
        ObjectModelMapper mapper(&model);
        MappedControl control;
        mapper.addMapping(&control, "endAction", 1);
        mapper.setCurrentIndex(c.start);
        // Going to the start row may already have filled the control, so the count restarts here
        // and covers the move alone.
        control.writes = 0;
        // The spy has to come after setCurrentIndex, which signals even for a row the model does
        // not have.
        QSignalSpy changed(&mapper, &ObjectModelMapper::currentIndexChanged);
        (mapper.*c.move)();
        EXPECT_EQ(mapper.currentIndex(), c.row);
        EXPECT_EQ(changed.count(), c.signalled ? 1 : 0);
        if (c.rows == 0) {
            EXPECT_EQ(control.writes, 0);
        } else if (c.signalled) {
            EXPECT_EQ(control.endAction(), QString("r%1c1").arg(c.row));
        }
    }
}

TEST(ObjectModelMapper, ARowOutsideTheModelKeepsTheCurrentRowButIsSignalled) {
    CountingModel model(3);
    ObjectModelMapper mapper(&model);
    MappedControl control;
    mapper.addMapping(&control, "endAction", 0);
    mapper.setCurrentIndex(1);
    QSignalSpy changed(&mapper, &ObjectModelMapper::currentIndexChanged);
    // Rows 5 and -1 lie outside 0..2, and an invalid index has row -1 as well. Each call signals
    // once, which makes 3, while row 1 stays current.
    mapper.setCurrentIndex(5);
    mapper.setCurrentIndex(-1);
    mapper.setCurrentModelIndex(QModelIndex());
    EXPECT_EQ(mapper.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 3);
    // The index only chooses the row: it points at column 1, yet the control shows its own mapped
    // column 0, "r2c0".
    mapper.setCurrentModelIndex(model.index(2, 1));
    EXPECT_EQ(mapper.currentIndex(), 2);
    EXPECT_EQ(control.endAction(), "r2c0");
    EXPECT_EQ(mapper.property("currentIndex").toInt(), 2);
}

TEST(ObjectModelMapper, AModelChangeRewritesTheMappedColumnsOfTheCurrentRow) {
    CountingModel model(10);
    ObjectModelMapper mapper(&model);
    MappedControl control;
    mapper.addMapping(&control, "endAction", 0);
    MappedControl other;
    mapper.addMapping(&other, "endActionMode", 1);
    mapper.toFirst();
    // Row 0 changes behind the mapper's back, then row 7 in column 1: column 1 of the current
    // row is written, column 0 is not.
    {
        // With the model's signals blocked the mapper cannot hear of these two changes, so
        // whichever new text turns up later shows exactly which cell was read again.
        const QSignalBlocker quiet(&model);
        model.item(0, 0)->setText("swapped0");
        model.item(0, 1)->setText("swapped1");
    }
    model.item(7, 1)->setText("elsewhere");
    EXPECT_EQ(other.endActionMode(), "swapped1");
    EXPECT_EQ(control.endAction(), "r0c0");
}

TEST(ObjectModelMapper, ATargetsChangeGoesIntoTheModelAtOnce) {
    CountingModel model(3);
    ObjectModelMapper mapper(&model);
    MappedControl control;
    mapper.addMapping(&control, "endAction", 0);
    // Its second property has a notify signal of its own, which is not followed.
    mapper.addMapping(&control, "endActionMode", 2);
    mapper.setCurrentIndex(1);
    // Filling the targets runs the same setters that emit the notify signals, so this holds only
    // if the mapper does not take its own writes for edits.
    EXPECT_TRUE(model.edits.empty()) << "writing the model's values into the targets echoed";
    control.setEndAction("loop");
    control.setEndActionMode("hold");
    EXPECT_EQ(model.edits, (std::vector<CountingModel::Edit>{{1, 0, Qt::EditRole, "loop"}}));
    EXPECT_EQ(model.item(1, 0)->text(), "loop");
    // The control now holds "hold", but the model keeps its old text because only the first mapped
    // property of a target is followed.
    EXPECT_EQ(model.item(1, 2)->text(), "r1c2");
}

TEST(ObjectModelMapper, RefusesPropertiesItCannotFollow) {
    CountingModel model(3);
    ObjectModelMapper mapper(&model);
    MappedControl control;
    QtMessageCapture messages;
    mapper.addMapping(&control, "colour", 0);
    mapper.addMapping(&control, "fixed", 0);
    EXPECT_EQ(messages.count(QtWarningMsg, "not found in object"), 1);
    EXPECT_EQ(messages.count(QtWarningMsg, "does not have a NOTIFY signal."), 1);
    mapper.toFirst();
    EXPECT_EQ(control.writes, 0);
}

TEST(ObjectModelMapper, WritesIntoTheTargetsThatAreLeft) {
    CountingModel model(3);
    ObjectModelMapper mapper(&model);
    auto gone = std::make_unique<MappedControl>();
    MappedControl kept;
    mapper.addMapping(gone.get(), "endAction", 0);
    mapper.addMapping(&kept, "endAction", 1);
    // The target dies without its mapping being removed first. The next move has to skip it and
    // still serve the mapping added after it.
    gone.reset();
    mapper.toLast();
    EXPECT_EQ(kept.endAction(), "r2c1");
    // An object made later, wherever it lands, is a target only once mapped.
    MappedControl later;
    mapper.addMapping(&later, "endAction", 2);
    mapper.toFirst();
    // Row 0 is current after toFirst, so the text lands in row 0, column 2.
    later.setEndAction("stop");
    EXPECT_EQ(model.item(0, 2)->text(), "stop");
}

} // namespace
} // namespace tessarine::test

#include "test_object_model_mapper.moc"
