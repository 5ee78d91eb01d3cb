/*
 * Gives a QPainter an engine that renders nothing and appends one PaintOp to ops for each
 * primitive it receives. The painter reports its state through updateState(), the engine holds the
 * latest pen, brush, opacity and font, and add() copies them into the next operation. The query
 * methods scan ops in painting order, so they are asked once the painting is done. Nothing here
 * empties ops between two painters, so a second painting adds to the first unless the test clears
 * the list.
 */
#pragma once
// A paint device that keeps what was painted on it as a list of operations (filled and outlined
// rectangles, lines, texts, pixmaps) with the pen, brush and opacity in force, so that a test
// can ask what a delegate drew where, in which colour, without reading glyphs from pixels.
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <memory>
#include <vector>

namespace tessarine::test {

// The kind decides which geometry counts: line for Line, rect for the others, text for Text alone.
// Pen, brush, opacity and font are filled in for every kind. The member order matters, as add()
// initialises by position.
struct PaintOp {
    enum Kind { Rect, Line, Text, Pixmap, Shape };
    Kind kind;
    QRectF rect;
    QLineF line;
    QString text;
    QPen pen;
    QBrush brush;
    qreal opacity = 1.0;
    QFont font;
};

class PaintRecorder : public QPaintDevice {
public:
    explicit PaintRecorder(QSize size = {2000, 2000})
        : size_(size), engine_(std::make_unique<Engine>(ops)) {}
    QPaintEngine* paintEngine() const override { return engine_.get(); }

    // The texts drawn, in order.
    QStringList texts() const {
        QStringList list;
        for (const PaintOp& op : ops)
            if (op.kind == PaintOp::Text)
                list << op.text;
        return list;
    }
    // Finds the first exact match. Qt may deliver one string as several items, for example a
    // wrapped one line by line, and then the whole string matches none. The pointer leads into ops
    // and dangles once more is painted.
    const PaintOp* textOp(const QString& text) const {
        for (const PaintOp& op : ops)
            if (op.kind == PaintOp::Text && op.text == text)
                return &op;
        return nullptr;
    }
    // Rectangles filled with the colour.
    std::vector<QRectF> fills(const QColor& color) const {
        // QPainter::fillRect arrives as a rectangle with a solid brush and no pen, so the brush
        // alone decides. Alpha must match too; the painter's opacity is not considered.
        std::vector<QRectF> rects;
        for (const PaintOp& op : ops)
            if (op.kind == PaintOp::Rect && op.brush.style() == Qt::SolidPattern &&
                op.brush.color().rgba() == color.rgba())
                rects.push_back(op.rect);
        return rects;
    }
    // Lines and outlines drawn with a pen of the colour.
    std::vector<const PaintOp*> strokes(const QColor& color) const {
        // A rectangle with both an outline and a solid brush is found here by its pen and in
        // fills() by its brush.
        std::vector<const PaintOp*> found;
        for (const PaintOp& op : ops)
            if ((op.kind == PaintOp::Line ||
                 (op.kind == PaintOp::Rect && op.pen.style() != Qt::NoPen)) &&
                op.pen.color().rgba() == color.rgba())
                found.push_back(&op);
        return found;
    }
    int pixmapCount() const {
        int count = 0;
        for (const PaintOp& op : ops)
            count += op.kind == PaintOp::Pixmap;
        return count;
    }

    std::vector<PaintOp> ops;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // 25.4 mm per inch at 96 dpi in whole numbers: 2000 px give 2000 * 254 / 960 = 529 mm.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // With AllFeatures the painter leaves transformations to the engine, which records none,
        // so coordinates stay as the delegate passed them, even after a translate.
        explicit Engine(std::vector<PaintOp>& ops) : QPaintEngine(AllFeatures), ops_(ops) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& state) override {
            pen_ = state.pen();
            brush_ = state.brush();
            opacity_ = state.opacity();
            font_ = state.font();
        }
        void drawRects(const QRectF* rects, int count) override {
            for (int i = 0; i < count; ++i)
                add(PaintOp::Rect).rect = rects[i];
        }
        // A QRect(0, 0, 10, 5) becomes a QRectF of the same size, whose right() is 10, not 9.
        void drawRects(const QRect* rects, int count) override {
            for (int i = 0; i < count; ++i)
                add(PaintOp::Rect).rect = rects[i];
        }
        void drawLines(const QLineF* lines, int count) override {
            for (int i = 0; i < count; ++i)
                add(PaintOp::Line).line = lines[i];
        }
        void drawLines(const QLine* lines, int count) override {
            for (int i = 0; i < count; ++i)
                add(PaintOp::Line).line = lines[i];
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            PaintOp& op = add(PaintOp::Text);
            op.text = item.text();
            // The point is the left end of the baseline, so rect.top() is the baseline and the
            // height carries the ascent.
            op.rect = QRectF(at, QSizeF(item.width(), item.ascent()));
        }
        void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override {
            add(PaintOp::Pixmap).rect = target;
        }
        void drawImage(const QRectF& target, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {
            add(PaintOp::Pixmap).rect = target;
        }
        void drawPath(const QPainterPath& path) override {
            add(PaintOp::Shape).rect = path.boundingRect();
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
            add(PaintOp::Shape).rect =
                QPolygonF(QList<QPointF>(points, points + count)).boundingRect();
        }

    private:
        PaintOp& add(PaintOp::Kind kind) {
            // The returned reference holds only until the next push_back, so callers fill it in at
            // once.
            ops_.push_back(PaintOp{kind, {}, {}, {}, pen_, brush_, opacity_, font_});
            return ops_.back();
        }
        std::vector<PaintOp>& ops_;
        QPen pen_;
        QBrush brush_;
        qreal opacity_ = 1.0;
        QFont font_;
    };

    QSize size_;
    // Declared after ops, which the engine refers to, so it is destroyed first.
    std::unique_ptr<Engine> engine_;
};

} // namespace tessarine::test
