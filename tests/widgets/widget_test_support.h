#pragma once
// Helpers of the widget tests: the text size set for one test, a style that counts how often
// each widget is polished, and pixel checks on screenshots that do not depend on glyphs.
#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/textsize.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QWidget>

#include <cstdlib>

namespace tessarine::test {

inline Configuration* configuration() { return Session::instance()->configuration(); }

// Sets TEXT_SIZE for the scope and puts Medium back afterwards.
class TextSizeScope {
public:
    explicit TextSizeScope(FontSize size) { set(size); }
    ~TextSizeScope() { set(Medium); }
    TextSizeScope(const TextSizeScope&) = delete;
    TextSizeScope& operator=(const TextSizeScope&) = delete;

    static void set(FontSize size) { configuration()->setValue(TEXT_SIZE, QVariant::fromValue(size)); }
};

// The application's base style: counts polish calls per widget while counting is on.
class CountingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void polish(QWidget* widget) override {
        if (counting_)
            ++counts_[widget];
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;

    void start() {
        counts_.clear();
        counting_ = true;
    }
    void stop() { counting_ = false; }
    int count(const QWidget* widget) const { return counts_.value(widget); }
    int total() const {
        int sum = 0;
        for (int n : counts_)
            sum += n;
        return sum;
    }

    static CountingStyle* instance();

private:
    bool counting_ = false;
    QHash<const QWidget*, int> counts_;
};

// Shows the window and makes it the active one, so that focus moves inside it.
inline bool showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

inline bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Pixels of the region whose colour lies within the tolerance of the colour.
inline int countNear(const QImage& image, QRect region, QColor colour, int tolerance) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    region = region.intersected(rgb.rect());
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (near(QColor::fromRgba(rgb.pixel(x, y)), colour, tolerance))
                ++n;
    return n;
}

// The application's dark ground, over which the tests take their widgets' pictures.
inline const QColor kGround(0x08141B);

// An opaque colour laid over an opaque ground with the colour's alpha.
inline QColor over(QColor top, QColor ground) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + ground.redF() * (1 - a),
                            top.greenF() * a + ground.greenF() * (1 - a),
                            top.blueF() * a + ground.blueF() * (1 - a));
}

// Saves a screenshot for people to look at; tests never compare against these files.
inline void saveScreenshot(const QImage& image, const QString& name) {
    const QDir dir(QStringLiteral(WIDGET_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

} // namespace tessarine::test
