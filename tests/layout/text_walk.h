/*
 * Turns what a window draws into a flat list of texts, with the width each needs and gets, and
 * judges that list for faults. The shownTexts overloads collect: widgets are measured with font
 * metrics and style rectangles, QML items through their properties, and both end up in the
 * coordinates of the same window so that they can be compared. textFaults reads the list without
 * touching the window, first text by text and then pair by pair, and describe makes its result
 * printable for a failed test. The window must be laid out before collecting, since sizes are
 * taken as they stand at that moment.
 */
#pragma once
// Walks every visible text of a window, widgets and QML alike, and finds the texts an operator
// cannot read whole: those that need more width than they get (or that their parents cut), and
// those that touch or overlap another text. Elision is accepted only where it shortens a name:
// never on a button, and never on a time or a number.
#include "common/widgets/elidedlabel.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>
#include <optional>
#include <vector>

namespace tessarine::test {

// One drawn text. The two rectangles are in window coordinates, while needed and space are lengths
// along the text's own direction, so for an upright label they compare with its height. The text
// is what the operator should be able to read: the full text where a label shortened it, and plain
// text where the source is markup.
struct ShownText {
    QString path;
    QString text;
    QRectF rect;     // where the text is drawn, in the window's coordinates
    QRectF visible;  // the part of the window's area its parents leave to it
    double needed = 0;
    double space = 0;
    double spaceWidth = 4; // of a blank in the text's font: the least gap between two texts
    // Takes the text out of the width and cut checks of textFaults; it is then a fault just when
    // it stands on a button or is numeric.
    bool elided = false;
    bool isButton = false;
    bool scrollable = false; // inside a scrolled view: what its viewport cuts can be scrolled to
};

// The field what is a phrase that describe sets between the text and its path, so it has to read
// well there.
struct TextFault {
    QString what;
    QString path;
    QString text;
};

namespace walk {

// Gives "QLabel#title" for a named object and plain "QLabel" for one without an object name.
inline QString nameOf(const QObject* object) {
    const QString name = object->objectName();
    const QString type = QString::fromLatin1(object->metaObject()->className());
    return name.isEmpty() ? type : type + QLatin1Char('#') + name;
}

// Climbs the QObject parents and includes top itself, for example "QDialog/QFrame/QLabel#title".
// If top is not an ancestor, the climb ends at the root object instead.
inline QString pathOf(const QObject* object, const QObject* top) {
    QStringList parts;
    for (const QObject* o = object; o; o = o->parent()) {
        parts.prepend(nameOf(o));
        if (o == top)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

// Climbs the visual parents, not the QObject parents, because those decide where an item is drawn.
inline QString pathOfItem(const QQuickItem* item, const QString& hostPath) {
    QStringList parts;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        // The window's content item is left out; hostPath already stands for the place the scene
        // sits in.
        if (i->window() && i == i->window()->contentItem())
            break;
        parts.prepend(nameOf(i));
    }
    return hostPath + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// Gives a button text as it is drawn, without the marks for shortcut keys. "&Save && Exit" becomes
// "Save & Exit": the pattern takes the single mark and the second of the pair, since neither is
// followed by another ampersand.
inline QString withoutMnemonics(QString text) {
    static const QRegularExpression single(QStringLiteral("&(?!&)"));
    text.remove(single);
    // Needed for runs of three or more: "A&&&B" leaves the pattern as "A&&B" and becomes "A&B"
    // here.
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The width of the widest line, since line breaks in a text start new lines and don't add to its
// width. An empty text gives 0.
inline double advance(const QFontMetricsF& metrics, const QString& text) {
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The rectangle of a text of the given size placed in an area by an alignment.
inline QRectF placed(const QRectF& area, QSizeF size, Qt::Alignment alignment) {
    // Left and top hold unless the alignment says otherwise. In an area from 0 to 100, a text 40
    // wide starts at 0, at 60 when aligned right and at 30 when centred. A size larger than the
    // area is not cut here: it sticks out on the side away from the alignment, or on both sides
    // when centred.
    double x = area.left();
    if (alignment & Qt::AlignRight)
        x = area.right() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = area.center().x() - size.width() / 2;
    double y = area.top();
    if (alignment & Qt::AlignBottom)
        y = area.bottom() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = area.center().y() - size.height() / 2;
    return {QPointF(x, y), size};
}

// A time, a count or another number: shortened, it tells something else.
inline bool isNumeric(const QString& text) {
    // A digit must come first, after an optional sign, and at most three letters may end the text
    // as a unit. "00:12:30", "1920x1080" and "48 kHz" match; "Camera 1" starts with a letter and
    // "12: Demo" ends with four, so both count as names that may be shortened.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9:;.,/ x@%]*[a-zA-Z]{0,3}$"));
    return number.match(text.trimmed()).hasMatch();
}

// The part of the window that a widget's ancestors leave visible, in the window's coordinates;
// tells whether a scroll area's viewport was among them.
inline QRect visibleArea(const QWidget* widget, const QWidget* window, bool* scrollable) {
    // Starts from the widget's whole rectangle and narrows it by each parent up to and including
    // the window. The result is empty when the parents leave nothing of the widget; the callers
    // then drop it.
    QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        area &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        // A viewport is recognised from its parent, the scroll area that names it as its own. The
        // flag is only ever set here, so the caller must start it as false.
        if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            scroll && scroll->viewport() == w)
            *scrollable = true;
        if (w == window)
            break;
    }
    return area;
}

// Adds at most one entry for the widget itself; its children come in by their own calls. Each
// branch sets the text, the lengths and a rectangle in the widget's own coordinates, which the
// common end moves into the window.
inline void addWidgetText(std::vector<ShownText>& texts, QWidget* widget, QWidget* window) {
    // isVisibleTo also looks at the parents below the window, so a label on a hidden page is
    // skipped although it is not hidden itself.
    if (widget->isHidden() || !widget->isVisibleTo(window) || widget->width() <= 0)
        return;
    ShownText shown;
    const QFontMetricsF metrics(widget->font());
    shown.spaceWidth = metrics.horizontalAdvance(QLatin1Char(' '));
    QRectF area;
    Qt::Alignment alignment = Qt::AlignCenter;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A wrapping label takes more lines when it gets less width, so comparing one needed width
        // with its space would say nothing.
        if (label->wordWrap() || label->text().trimmed().isEmpty())
            return;
        shown.text = label->text();
        if (auto* elided = qobject_cast<ElidedLabel*>(label)) {
            // The label's current text differs from its full text exactly when it was shortened.
            // The full text is then kept, so that a shortened time is still recognised as numeric.
            shown.elided = elided->fullText() != label->text();
            if (shown.elided)
                shown.text = elided->fullText();
        }
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown.text));
        // Height of one line times the number of lines: a text with one line break counts two.
        QSizeF size(advance(metrics, shown.text),
                    metrics.height() * (shown.text.count(QLatin1Char('\n')) + 1));
        if (rich) {
            QTextDocument document;
            // Measured with the label's font and no margin; the document's default margin would
            // otherwise be added to the needed width.
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(shown.text);
            size = QSizeF(std::ceil(document.idealWidth()), document.size().height());
            // The markup has been measured by now, so reports and the numeric check can take the
            // bare text.
            shown.text = document.toPlainText();
        }
        // The rectangle covers the shortened text that is really drawn, while needed further down
        // is measured from the full one.
        if (shown.elided)
            size.setWidth(advance(metrics, label->text()));
        area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                              -label->margin());
        if (label->indent() > 0)
            area.adjust(label->indent(), 0, 0, 0);
        alignment = label->alignment();
        shown.needed = shown.elided ? advance(metrics, shown.text) : size.width();
        shown.space = area.width();
        // A label that turns its text upright (a collapsed pane's title) lays it along its height.
        if (label->inherits("tessarine::VerticalLabel")) {
            // Length and height change places: a title that needs 120 in an area 20 wide and 100
            // high gets a space of 100 and a rectangle of 20 by 100, and is reported as clipped.
            shown.space = area.height();
            size = QSizeF(area.width(), std::min(shown.needed, area.height()));
            alignment = Qt::AlignCenter;
        }
        // The width is capped at the area, so a text that is too long is reported as clipped and
        // does not also seem to lie over its neighbour.
        shown.rect = placed(area, QSizeF(std::min(size.width(), area.width()), size.height()),
                            alignment);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        shown.text = withoutMnemonics(button->text());
        if (shown.text.trimmed().isEmpty())
            return;
        shown.isButton = true;
        double iconWidth = 0;
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            // The option must describe the button as it is painted (text, icon, flatness), because
            // the style works out the room for the contents from it.
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            area = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            if (!push->icon().isNull())
                iconWidth = push->iconSize().width() + 4;
        } else if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The contents rectangle leaves out the box or the circle, so the space is what
            // remains for the label beside it.
            area = button->style()->subElementRect(qobject_cast<QCheckBox*>(button)
                                                       ? QStyle::SE_CheckBoxContents
                                                       : QStyle::SE_RadioButtonContents,
                                                   &option, button);
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else {
            // Other buttons, tool buttons among them, are given their whole rectangle, with the
            // text centred in it.
            area = button->rect();
        }
        // Leading blanks only set the text apart from the icon.
        const double textWidth = advance(metrics, shown.text.trimmed());
        // The blanks and the icon still need room, so they count in the needed width though not in
        // the drawn rectangle. With an icon of 16 plus 4, blanks of 8 and a word of 30, full is
        // 58; centred in an area from 0 to 100 it spans 21 to 79, and the word is taken as the
        // last 30, from 49 to 79.
        const double full = advance(metrics, shown.text) + iconWidth;
        shown.needed = full;
        shown.space = area.width();
        const QRectF whole = placed(area, QSizeF(full, metrics.height()), alignment);
        shown.rect = QRectF(whole.right() - textWidth, whole.top(), textWidth, metrics.height());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        shown.text = combo->currentText();
        // An editable combo box shows its text in a line edit, which is a child widget and gets
        // its own entry.
        if (shown.text.trimmed().isEmpty() || combo->isEditable())
            return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = shown.text;
        option.editable = false;
        // The style's edit field leaves out the arrow, so the space is what the current text
        // really has.
        area = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                              QStyle::SC_ComboBoxEditField, combo);
        shown.needed = advance(metrics, shown.text);
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            shown.needed += combo->iconSize().width() + 4;
        shown.space = area.width();
        // A choice that does not fit counts as elided and not as clipped: a long name passes, a
        // number is a fault.
        shown.elided = shown.needed > shown.space;
        shown.rect = placed(area, QSizeF(std::min(shown.needed, area.width()), metrics.height()),
                            Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The text as displayed, so a password field is measured by its mask characters.
        shown.text = edit->displayText();
        if (shown.text.trimmed().isEmpty())
            return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        // The style takes this width off the contents rectangle; a line edit without a frame must
        // pass 0 or it would seem narrower than it is.
        option.lineWidth = edit->hasFrame()
                               ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                            &option, edit)
                               : 0;
        area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        // The line edit's own horizontal margin of 2 and room for the cursor.
        area = area.adjusted(margins.left() + 2, margins.top(), -margins.right() - 2,
                             -margins.bottom());
        shown.needed = advance(metrics, shown.text) + 1;
        shown.space = area.width();
        shown.rect = placed(area, QSizeF(std::min(shown.needed, area.width()), metrics.height()),
                            edit->alignment());
    } else {
        return;
    }
    shown.path = pathOf(widget, window);
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    // Up to here the rectangle was in the widget's coordinates; comparing it with the visible area
    // or with other texts needs the window's.
    shown.rect.translate(origin);
    shown.visible = visibleArea(widget, window, &shown.scrollable);
    // A text scrolled or cut away completely is not shown, so it is neither a fault nor a
    // neighbour.
    if (shown.visible.isEmpty())
        return;
    texts.push_back(shown);
}

// Opacity multiplies down the item tree: an item at 0.1 in a parent at 0.05 is drawn at 0.005,
// below the limit of 0.01 although each of the two alone passes it.
inline double effectiveOpacity(const QQuickItem* item) {
    double opacity = 1;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity;
}

// Walks the item and its children depth first. The clip and the scrollable flag are passed by
// value, so what one item narrows or sets holds for its own subtree and not for its siblings.
inline void addItemTexts(std::vector<ShownText>& texts, QQuickItem* item, const QString& hostPath,
                         const QPointF& hostOrigin, QRectF clip, bool scrollable) {
    // Leaves out the whole subtree, since children are not drawn without their parent.
    if (!item->isVisible() || item->opacity() <= 0.01)
        return;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // QML items let their children stick out unless clip is set, so only clipping items narrow the
    // visible area. The scene rectangle is moved by hostOrigin first because clip is in window
    // coordinates.
    if (item->clip())
        clip &= inScene.translated(hostOrigin);
    // Matched by class name through the whole inheritance, so list and grid views count as well.
    if (item->inherits("QQuickFlickable"))
        scrollable = true;
    // Text and the types derived from it; their values are read as properties by name, which needs
    // no private Qt header. TextInput and TextEdit are other classes and are not measured.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        // Zero is no wrapping; wrapped texts are left out for the same reason as wrapping labels.
        const int wrap = item->property("wrapMode").toInt();
        if (!text.trimmed().isEmpty() && wrap == 0 && item->width() > 0 &&
            effectiveOpacity(item) > 0.01) {
            ShownText shown;
            shown.path = pathOfItem(item, hostPath);
            const int format = item->property("textFormat").toInt();
            shown.text = text;
            if (format == Qt::RichText || format == 4 /* styled */ ||
                (format == Qt::AutoText && Qt::mightBeRichText(text))) {
                // Used just to strip the markup; the widths come from the item, which has laid the
                // text out already.
                QTextDocument document;
                document.setHtml(text);
                shown.text = document.toPlainText();
            }
            const QFont font = item->property("font").value<QFont>();
            shown.spaceWidth = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
            // Both the implicit width and the width include the padding. With 6 on each side, an
            // implicit width of 112 in a width of 100 gives needed 100 against space 88.
            const double padding = item->property("leftPadding").toDouble() +
                                   item->property("rightPadding").toDouble();
            shown.needed = item->implicitWidth() - padding;
            shown.space = item->width() - padding;
            shown.elided = item->property("truncated").toBool();
            const double contentWidth =
                std::min(item->property("contentWidth").toDouble(), shown.space);
            const double contentHeight = item->property("contentHeight").toDouble();
            // The QML alignment values equal those of Qt::Alignment, so the two can be joined and
            // handed to placed.
            const int horizontal = item->property("horizontalAlignment").toInt();
            const int vertical = item->property("verticalAlignment").toInt();
            const QRectF area(item->property("leftPadding").toDouble(),
                              item->property("topPadding").toDouble(), shown.space,
                              item->height() - item->property("topPadding").toDouble() -
                                  item->property("bottomPadding").toDouble());
            const QRectF local = placed(area, QSizeF(contentWidth, contentHeight),
                                        Qt::Alignment(horizontal | vertical));
            // Mapping to the scene applies the scale and position of the parents; hostOrigin then
            // adds the place of the QML view in its window, or nothing for a QML window.
            shown.rect = item->mapRectToScene(local).translated(hostOrigin);
            shown.visible = clip;
            shown.scrollable = scrollable;
            // A text that overflows its box without eliding still shows whole unless cut.
            if (!shown.visible.intersected(shown.rect).isEmpty())
                texts.push_back(shown);
        }
    }
    // Reached for text items too, also for those without an entry, because a text may have
    // children with texts of their own.
    for (QQuickItem* child : item->childItems())
        addItemTexts(texts, child, hostPath, hostOrigin, clip, scrollable);
}

} // namespace walk

// Every text that a window shows now, with its QML views.
inline std::vector<ShownText> shownTexts(QWidget* window) {
    std::vector<ShownText> texts;
    // findChildren does not return the window itself, which may be a label or a button too.
    walk::addWidgetText(texts, window, window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        walk::addWidgetText(texts, widget, window);
        auto* quick = qobject_cast<QQuickWidget*>(widget);
        // The root object is null until the QML has loaded, and a view that is not shown has no
        // visible texts.
        if (!quick || !quick->rootObject() || !quick->isVisibleTo(window) || quick->isHidden())
            continue;
        // The scroll areas around the view count for its items as well, so the flag found here is
        // handed on to the walk.
        bool scrollable = false;
        const QRect area = walk::visibleArea(quick, window, &scrollable);
        if (area.isEmpty())
            continue;
        walk::addItemTexts(texts, quick->rootObject(), walk::pathOf(quick, window),
                           QPointF(quick->mapTo(window, QPoint(0, 0))), QRectF(area),
                           scrollable);
    }
    return texts;
}

// Every text of a QML window (a dialog of its own).
inline std::vector<ShownText> shownTexts(QQuickWindow* window) {
    std::vector<ShownText> texts;
    // The scene of a QML window already has the window's coordinates, so the origin is zero and
    // the window's area is the first clip.
    walk::addItemTexts(texts, window->contentItem(), walk::nameOf(window), QPointF(0, 0),
                       QRectF(QPointF(0, 0), window->size()), false);
    return texts;
}

// Half a pixel of rounding between where layouts place things and what fonts measure.
constexpr double kSlack = 0.5;

// A text gets at most one fault of its own, as elided, clipped or cut, and may get more from the
// pairs. A good window gives an empty list.
inline std::vector<TextFault> textFaults(const std::vector<ShownText>& texts) {
    std::vector<TextFault> faults;
    for (const ShownText& t : texts) {
        if (t.elided) {
            if (t.isButton || walk::isNumeric(t.text))
                faults.push_back({QStringLiteral("elided"), t.path, t.text});
            continue;
        }
        // With a slack of 0.5, a need of 100.4 in a space of 100 passes, while 100.6 is reported
        // as needing 101 and getting 100.
        if (t.needed > t.space + kSlack) {
            faults.push_back({QStringLiteral("clipped (needs %1 px, gets %2)")
                                  .arg(std::ceil(t.needed))
                                  .arg(std::floor(t.space)),
                              t.path, t.text});
            continue;
        }
        if (!t.scrollable) {
            const QRectF cut = t.rect.intersected(t.visible);
            // The height gets a whole pixel of slack where the width gets half of one.
            if (cut.width() + kSlack < t.rect.width() || cut.height() + 1 < t.rect.height())
                faults.push_back({QStringLiteral("cut by its parents"), t.path, t.text});
        }
    }
    // Each pair is looked at once, and its fault is filed under the text that was collected first.
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // Only the visible parts can touch; what the parents cut away must not collide with a
            // text beside them.
            const QRectF a = texts[i].rect.intersected(texts[i].visible);
            const QRectF b = texts[j].rect.intersected(texts[j].visible);
            if (a.isEmpty() || b.isEmpty())
                continue;
            const double verticalOverlap =
                std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            // Lines above one another may share a pixel row of their line boxes.
            if (verticalOverlap <= std::min(a.height(), b.height()) / 3)
                continue;
            // Negative when the texts overlap. A text ending at 40 and one starting at 43 have a
            // gap of 3; with blanks 4 wide the least gap is 3.5, so the pair is reported.
            const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
            const double least = std::min(texts[i].spaceWidth, texts[j].spaceWidth) - kSlack;
            if (gap < least)
                faults.push_back({QStringLiteral("touches \"%1\" (%2) with a gap of %3 px")
                                      .arg(texts[j].text, texts[j].path)
                                      .arg(std::floor(gap)),
                                  texts[i].path, texts[i].text});
        }
    }
    return faults;
}

// One indented line for each fault, such as "00:12:30" elided at QDialog/QLabel#time; an empty
// string when there are none.
inline std::string describe(const std::vector<TextFault>& faults) {
    std::string out;
    for (const TextFault& f : faults)
        out += "  \"" + f.text.toStdString() + "\" " + f.what.toStdString() + " at " +
               f.path.toStdString() + "\n";
    return out;
}

} // namespace tessarine::test
