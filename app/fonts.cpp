/*
 * Registers the bundled font files with Qt and then sets the application's default font. The font
 * database needs the application object, so loadFonts() has to run after that is made. The default
 * font is given by family name, which the faces registered in the loop before it answer.
 */
#include "fonts.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

namespace tessarine {

namespace {

const char* const kFontFiles[] = {
    ":/fonts/OpenSans-Regular.ttf",   ":/fonts/OpenSans-Italic.ttf",
    ":/fonts/OpenSans-Light.ttf",     ":/fonts/OpenSans-LightItalic.ttf",
    ":/fonts/OpenSans-Medium.ttf",    ":/fonts/OpenSans-MediumItalic.ttf",
    ":/fonts/OpenSans-Bold.ttf",      ":/fonts/OpenSans-BoldItalic.ttf",
    ":/fonts/OpenSans-ExtraBold.ttf", ":/fonts/OpenSans-ExtraBoldItalic.ttf",
    ":/fonts/OpenSans-SemiBold.ttf",  ":/fonts/OpenSans-SemiBoldItalic.ttf",
    ":/fonts/RobotoMono-Regular.ttf",
};

} // namespace

void loadFonts() {
    for (const char* path : kFontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (id < 0) {
            qWarning() << "Could not find font" << path;
            continue;
        }
        // The monospaced file is a free stand-in registered under its own family name:
        // timecode displays ask for "Roboto Mono" and get it.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The literal has to match the table entry, or the substitution is never set. It is also
        // left out where the file already carries the family name "Roboto Mono".
        if (qstrcmp(path, ":/fonts/RobotoMono-Regular.ttf") == 0 && !families.isEmpty() &&
            !families.contains(QStringLiteral("Roboto Mono")))
            QFont::insertSubstitution(QStringLiteral("Roboto Mono"), families.first());
    }
    QFont font(QStringLiteral("Open Sans"));
    // A pixel size, unlike a point size, does not change with the screen's logical DPI.
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    QGuiApplication::setFont(font);
}

} // namespace tessarine
