#pragma once
// A version text major.minor.patch with an optional tag, as the program and the server
// firmware report them. Versions are equal or different; they have no order.
#include "common/vey_export.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace tessarine {

class VEY_EXPORT SemanticVersion {
public:
    static const QRegularExpression semanticVersion;

    // An empty version for text that is not exactly three digit runs with an optional tag.
    static SemanticVersion parseString(QStringView text);

    void setMajor(int value) { m_major = value; }
    void setMinor(int value) { m_minor = value; }
    void setPatch(int value) { m_patch = value; }
    void setTag(const QString& tag) { m_tag = tag; }
    void setIsPublicRelease(bool isPublic) { m_isPublicRelease = isPublic; }

    int major() const { return m_major.value_or(0); }
    int minor() const { return m_minor.value_or(0); }
    int patch() const { return m_patch.value_or(0); }
    std::optional<QString> tag() const { return m_tag; }
    bool isPublicRelease() const { return m_isPublicRelease; }

    bool isValid() const { return m_major && m_minor && m_patch; }
    QString toString() const;

    // The public-release flag is not compared.
    bool operator==(const SemanticVersion& other) const;
    bool operator!=(const SemanticVersion& other) const { return !(*this == other); }

private:
    std::optional<int> m_major;
    std::optional<int> m_minor;
    std::optional<int> m_patch;
    std::optional<QString> m_tag;
    bool m_isPublicRelease = false;
};

} // namespace tessarine
