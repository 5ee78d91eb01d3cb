/*
 * Checks how version texts are parsed, printed and compared. Parsing reports failure through
 * isValid() and never by an exception here: a rejected text gives a version equal to a default
 * one, which prints as nothing. Versions can also be put together with the setters.
 */
#include "util/semanticversion.h"

#include <gtest/gtest.h>

using namespace tessarine;

namespace {

TEST(SemanticVersion, ParsesVersionsWithAndWithoutTag) {
    const SemanticVersion plain = SemanticVersion::parseString(u"1.4.0");
    EXPECT_TRUE(plain.isValid());
    EXPECT_EQ(plain.major(), 1);
    EXPECT_EQ(plain.minor(), 4);
    EXPECT_EQ(plain.patch(), 0);
    EXPECT_FALSE(plain.tag().has_value());
    EXPECT_EQ(plain.toString(), QStringLiteral("1.4.0"));

    // Blanks and tabs around the text are trimmed before parsing.
    const SemanticVersion tagged = SemanticVersion::parseString(u"  2.0.1-rc1 \t");
    EXPECT_EQ(tagged.toString(), QStringLiteral("2.0.1-rc1"));
    EXPECT_EQ(tagged.tag().value_or(QString()), QStringLiteral("rc1"));
    EXPECT_FALSE(tagged.isPublicRelease());

    EXPECT_EQ(SemanticVersion::parseString(u"01.2.3").toString(), QStringLiteral("1.2.3"));
    // A number too large for a 32-bit int still has the form of a version, so the result is valid
    // but its major part reads 0.
    const SemanticVersion huge = SemanticVersion::parseString(u"99999999999.0.0");
    EXPECT_TRUE(huge.isValid());
    EXPECT_EQ(huge.major(), 0);
}

TEST(SemanticVersion, RejectsTextsThatAreNotVersions) {
    // In turn: no patch, an empty tag, an underscore in the tag, a fourth number, a blank inside,
    // nothing, only blanks, and a prefix.
    for (const char16_t* text : {u"1.4", u"1.4.0-", u"1.4.0-rc_1", u"1.4.0.5", u"1.4.0 beta", u"",
                                 u"   ", u"v1.4.0"}) {
        const SemanticVersion version = SemanticVersion::parseString(QStringView(text));
        EXPECT_FALSE(version.isValid()) << QString::fromUtf16(text).toStdString();
        EXPECT_TRUE(version.toString().isEmpty());
        EXPECT_TRUE(version == SemanticVersion());
    }
}

TEST(SemanticVersion, EqualityIgnoresOnlyThePublicReleaseFlag) {
    EXPECT_TRUE(SemanticVersion() == SemanticVersion());
    // A default version has no numbers set, which is not the same as three zeros.
    EXPECT_TRUE(SemanticVersion() != SemanticVersion::parseString(u"0.0.0"));
    EXPECT_TRUE(SemanticVersion::parseString(u"1.4.0") != SemanticVersion::parseString(u"1.4.0-rc1"));
    EXPECT_TRUE(SemanticVersion::parseString(u"1.4.0-RC1") != SemanticVersion::parseString(u"1.4.0-rc1"));
    SemanticVersion released = SemanticVersion::parseString(u"1.4.0");
    released.setIsPublicRelease(true);
    EXPECT_TRUE(released == SemanticVersion::parseString(u"1.4.0"));

    SemanticVersion built;
    built.setMajor(3);
    built.setMinor(1);
    // Major and minor alone are not enough; the version becomes valid once the patch is set too.
    EXPECT_FALSE(built.isValid());
    built.setPatch(2);
    // Setting a null string still counts as having a tag, so the dash is printed with nothing
    // after it.
    built.setTag(QString());
    EXPECT_EQ(built.toString(), QStringLiteral("3.1.2-"));
}

} // namespace
