/*
 * Turns text such as "2.14.3-beta" into three numbers and a tag, writes it back and compares
 * versions. Parsing sets the three numbers together or returns an empty version, so isValid()
 * tells a caller whether the text was accepted. toString() makes the same test before it reads the
 * numbers.
 */
#include "util/semanticversion.h"

#include <QtCore/QDebug>

namespace tessarine {

// The tag takes letters, digits and hyphens but no dot, so "1.2.3-rc.1" fails as a whole instead
// of losing its end.
const QRegularExpression SemanticVersion::semanticVersion(
    QStringLiteral(R"(^(?<major>\d+)\.(?<minor>\d+)\.(?<patch>\d+)(?:-(?<tag>[0-9A-Za-z-]+))?$)"));

SemanticVersion SemanticVersion::parseString(QStringView text) {
    if (!semanticVersion.isValid()) {
        qWarning() << "Invalid long version reqular expression:" << semanticVersion.errorString()
                   << "at offset" << semanticVersion.patternErrorOffset();
        return {};
    }
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QRegularExpressionMatch match = semanticVersion.match(trimmed.toString());
    if (!match.isValid() || !match.hasMatch())
        return {};

    SemanticVersion version;
    // A number beyond int reads as 0, as QString::toInt gives it.
    const auto number = [&match](const QString& group) -> std::optional<int> {
        if (!match.hasCaptured(group))
            return std::nullopt;
        return match.capturedView(group).toInt();
    };
    version.m_major = number(QStringLiteral("major"));
    version.m_minor = number(QStringLiteral("minor"));
    version.m_patch = number(QStringLiteral("patch"));
    if (match.hasCaptured(QStringLiteral("tag")))
        version.m_tag = match.captured(QStringLiteral("tag"));
    return version;
}

QString SemanticVersion::toString() const {
    if (!isValid())
        return {};
    QString text = QStringLiteral("%1.%2.%3").arg(*m_major).arg(*m_minor).arg(*m_patch);
    if (m_tag)
        text += QStringLiteral("-%1").arg(*m_tag);
    return text;
}

// Numbers are compared, not text: "01.2.3" equals "1.2.3". A missing tag differs from a present
// one, and two empty versions are equal.
bool SemanticVersion::operator==(const SemanticVersion& other) const {
    return m_major == other.m_major && m_minor == other.m_minor && m_patch == other.m_patch &&
           m_tag == other.m_tag;
}

} // namespace tessarine
