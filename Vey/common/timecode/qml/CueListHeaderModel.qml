import QtQuick

// The columns of the cue table: the role each shows and how it is sized. A column of relative
// width 0 fills with its stretch factor; every other one takes its preferred width, which is
// its minimum width when it has one, else its share of the row. -1 means none.
ListModel {
    id: columns

    // The width of each column in a row of the given width, by the rule above.
    function columnWidths(rowWidth) {
        var widths = []
        var used = 0
        var stretchSum = 0
        for (var i = 0; i < count; ++i) {
            var column = get(i)
            if (column.relativeWidth === 0) {
                widths.push(-1)
                stretchSum += column.stretchFactor > 0 ? column.stretchFactor : 1
                continue
            }
            var width = column.minWidth > 0 ? column.minWidth : rowWidth * column.relativeWidth
            width = Math.max(width, column.minWidth > 0 ? column.minWidth : 0)
            if (column.maxWidth > 0)
                width = Math.min(width, column.maxWidth)
            widths.push(width)
            used += width
        }
        var left = Math.max(0, rowWidth - used)
        for (var j = 0; j < count; ++j) {
            if (widths[j] >= 0)
                continue
            var filling = get(j)
            var share = left * (filling.stretchFactor > 0 ? filling.stretchFactor : 1) / stretchSum
            share = Math.max(share, filling.minWidth > 0 ? filling.minWidth : 0)
            if (filling.maxWidth > 0)
                share = Math.min(share, filling.maxWidth)
            widths[j] = share
        }
        return widths
    }

    // All columns side by side for a row of the given width (their least widths may need more).
    function totalWidth(rowWidth) {
        var widths = columnWidths(rowWidth)
        var sum = 0
        for (var i = 0; i < widths.length; ++i)
            sum += widths[i]
        return sum
    }

    // The row width to lay the columns out in, for a table seen through a view of the given
    // width. Where the columns fit, it is the view's width. Where they do not, the table scrolls
    // sideways: the row widens until the view's edge falls between two columns, as many whole in
    // view as can be, so that the edge cuts none of them in two.
    function rowWidthFor(viewWidth) {
        var edge = function(rowWidth, column) {
            var widths = columnWidths(rowWidth)
            var sum = 0
            for (var i = 0; i <= column; ++i)
                sum += widths[i]
            return sum
        }
        if (count === 0 || totalWidth(viewWidth) <= viewWidth + 0.5)
            return viewWidth
        // The widest run of columns from the left whose right edge can be brought onto the
        // view's edge: it starts within the view and holds a column that grows with the row.
        var grows = false
        var runs = []
        for (var c = 0; c < count - 1; ++c) {
            var column = get(c)
            grows = grows || column.relativeWidth === 0 || column.minWidth <= 0
            runs.push(grows)
        }
        for (var b = count - 2; b >= 0; --b) {
            if (!runs[b] || edge(viewWidth, b) > viewWidth)
                continue
            var low = viewWidth
            var high = viewWidth
            while (edge(high, b) < viewWidth && high < 64 * viewWidth)
                high *= 2
            if (edge(high, b) < viewWidth)
                continue
            while (high - low > 0.25) {
                var middle = (low + high) / 2
                if (edge(middle, b) < viewWidth)
                    low = middle
                else
                    high = middle
            }
            return high
        }
        return viewWidth
    }

    // What the operator reads and sets first, the label, the start time and the action, leads:
    // in a panel narrower than the whole table they stay in view without scrolling sideways,
    // and the status and the trigger lie past the edge. The first two are as narrow as their
    // header and a label's start allow, so that the three fit the Library's least width.
    ListElement { headerText: qsTr("#"); propertyName: "index"; relativeWidth: 0.05; stretchFactor: -1; minWidth: 24; maxWidth: -1 }
    ListElement { headerText: qsTr("Label"); propertyName: "label"; relativeWidth: 0; stretchFactor: 1; minWidth: 56; maxWidth: -1 }
    ListElement { headerText: qsTr("Start TC"); propertyName: "timecodeString"; relativeWidth: 0.2; stretchFactor: -1; minWidth: 105; maxWidth: -1 }
    ListElement { headerText: qsTr("Action"); propertyName: "action"; relativeWidth: 0; stretchFactor: 2; minWidth: 152; maxWidth: -1 }
    ListElement { headerText: qsTr("Status"); propertyName: "status"; relativeWidth: 0.15; stretchFactor: -1; minWidth: 70; maxWidth: -1 }
    ListElement { headerText: qsTr("Trigger"); propertyName: "trigger"; relativeWidth: 0.1; stretchFactor: -1; minWidth: 60; maxWidth: -1 }
}
