import QtQuick

// The header row of the storages list; "ingestionJob" takes the width the others leave.
FileListHeaderDelegate {
    fillType: "ingestionJob"
}
