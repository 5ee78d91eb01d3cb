/*
 * Overloads found by argument-dependent lookup, so a failed expectation shows a QString in quotes
 * and a QStringList in brackets.
 */
#pragma once
// GoogleTest prints Qt strings as text.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE
