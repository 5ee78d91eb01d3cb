#pragma once
// What the two import candidate models check alike before a row is read or written, and the
// length in seconds an operator's value gives.
#include <QtCore/QModelIndex>
#include <QtCore/QVariant>

#include <optional>

namespace tessarine::candidates {

// The role a read of index asks for: a display read of column c reads firstRole + c, Qt's
// other roles are refused with a warning. Empty where there is nothing to read.
std::optional<int> readRole(const QModelIndex& index, int role, int firstRole, qsizetype rows);
// Whether value may be written to role of index: a row of the model and one of its own roles
// (firstRole up to roleCount), refused with a warning otherwise.
bool writable(const QModelIndex& index, const QVariant& value, int role, int firstRole,
              int roleCount, qsizetype rows);
// A positive length, or positive infinity for the dialogs' infinite choice; empty for no
// length at all (not a number, zero or negative).
std::optional<double> durationSeconds(const QVariant& value);

} // namespace tessarine::candidates
