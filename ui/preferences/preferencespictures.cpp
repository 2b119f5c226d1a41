/*
 * Draws with QPainter the preferences window's four toolbar icons, the amber warning triangle and
 * a small delete cross, and registers each under a name with ImageStore. The four toolbar drawings
 * are registered twice, for dark false and true, through ImageStore::Variant, with the ink colour
 * ImageStore::ToolbarInk gives. The cross is registered in two fixed colours, and the triangle
 * once with fixed colours. Registration happens on the first call to PreferencesPicture, which
 * asks ImageStore only for names that known accepts. Drawings use a 32 × 32 grid, the cross a 12 ×
 * 12 one.
 */
#include "ui/preferences/preferencespictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "ui/common/imagestore.h"

namespace {

using ImageStore::ToolbarPen;

// The fill colour; the triangle's outline uses it darkened by darker(125).
const QColor kWarningFill(0xe8, 0xa3, 0x17);

// A wheel of eight teeth around a hole.
void drawCog(QPainter& g, const QColor& color) {
    g.setPen(ToolbarPen(color));
    g.setBrush(Qt::NoBrush);
    QPainterPath outline;
    const QPointF centre(16, 16);
    constexpr int kTeeth = 8;
    // There are 32 points, each π/16 (11.25°) apart, starting at -5.625°. Two outer points (radius
    // 13) are followed by two inner ones (radius 10), which gives 8 teeth. Example: step 4 lies at
    // 39.375° with radius 13.
    for (int step = 0; step < kTeeth * 4; ++step) {
        const qreal angle = (step - 0.5) * M_PI / (kTeeth * 2);
        const qreal radius = (step % 4 < 2) ? 13 : 10;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        step == 0 ? outline.moveTo(point) : outline.lineTo(point);
    }
    outline.closeSubpath();
    g.drawPath(outline);
    g.drawEllipse(centre, 4, 4);
}

// A folder with a small monitor in front of it.
void drawDeviceFolder(QPainter& g, const QColor& color) {
    g.setPen(ToolbarPen(color));
    g.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(14, 22);
    folder.lineTo(3, 22);
    folder.lineTo(3, 5);
    folder.lineTo(11, 5);
    folder.lineTo(14, 8);
    folder.lineTo(27, 8);
    folder.lineTo(27, 13);
    g.drawPath(folder);
    g.drawRoundedRect(QRectF(15, 15, 14, 10), 1.5, 1.5);
    g.drawLine(QPointF(22, 25), QPointF(22, 28));
    g.drawLine(QPointF(18, 28.5), QPointF(26, 28.5));
}

// Three nodes joined into a network over a base line.
void drawChartNetwork(QPainter& g, const QColor& color) {
    g.setPen(ToolbarPen(color));
    g.setBrush(Qt::NoBrush);
    const QPointF top(16, 7);
    const QPointF left(7, 23);
    const QPointF right(25, 23);
    g.drawLine(top, left);
    g.drawLine(top, right);
    g.drawLine(left, right);
    g.setBrush(color);
    for (const QPointF& node : {top, left, right}) {
        g.drawEllipse(node, 3.2, 3.2);
    }
}

// A spanner crossed with a screwdriver.
void drawTools(QPainter& g, const QColor& color) {
    QPen pen = ToolbarPen(color);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.drawLine(QPointF(8, 24), QPointF(19, 13));
    // QPainter angles are in sixteenths of a degree: the spanner's jaw arc starts at 200° and runs
    // 250°.
    g.drawArc(QRectF(17, 4, 11, 11), 200 * 16, 250 * 16);
    // The screwdriver's handle is drawn wider (3.2) than its blade (2.2).
    pen.setWidthF(3.2);
    g.setPen(pen);
    g.drawLine(QPointF(6, 6), QPointF(14, 14));
    pen.setWidthF(2.2);
    g.setPen(pen);
    g.drawLine(QPointF(14, 14), QPointF(25, 25));
    g.drawRoundedRect(QRectF(21, 21, 7, 7), 1.5, 1.5);
}

// An amber warning triangle with an exclamation mark.
void drawWarning(QPainter& g) {
    QPainterPath triangle;
    triangle.moveTo(16, 3);
    triangle.lineTo(30, 28);
    triangle.lineTo(2, 28);
    triangle.closeSubpath();
    g.setPen(QPen(kWarningFill.darker(125), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(kWarningFill);
    g.drawPath(triangle);
    // The round cap makes drawPoint come out as a round dot below the bar.
    g.setPen(QPen(QColor(0x2b, 0x2b, 0x2b), 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(16, 11), QPointF(16, 19));
    g.drawPoint(QPointF(16, 24));
}

// A cross: the server lists' delete glyph.
void drawTimes(QPainter& g, const QColor& color) {
    g.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
    g.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
}

using Drawing = void (*)(QPainter&, const QColor&);

void registerAll() {
    const QSize icon(32, 32);
    const std::pair<const char*, Drawing> drawings[] = {{"cog32", drawCog},
                                                        {"devicefolder32", drawDeviceFolder},
                                                        {"chartnetwork32", drawChartNetwork},
                                                        {"tools32", drawTools}};
    for (const auto& [base, draw] : drawings) {
        for (const bool dark : {false, true}) {
            const QColor color = ImageStore::ToolbarInk(dark);
            ImageStore::Register(
                ImageStore::Variant(QLatin1String(base), dark), icon,
                [drawing = draw, color](QPainter& g, const QSize&) { drawing(g, color); });
        }
    }
    // "dk" is the dark cross for the light appearance, "lt" the light one for the dark.
    for (const bool dark : {false, true}) {
        const QColor color = dark ? QColor(0x5a, 0x5f, 0x66) : QColor(0xd8, 0xdc, 0xe0);
        ImageStore::Register(ImageStore::Variant(QStringLiteral("times"), dark), QSize(12, 12),
                             [color](QPainter& g, const QSize&) { drawTimes(g, color); });
    }
    // Registered under one fixed name, with no variant, so the same triangle serves both
    // appearances.
    ImageStore::Register(QStringLiteral("exclamationtriangle32dk"), icon,
                         [](QPainter& g, const QSize&) { drawWarning(g); });
}

bool known(const QString& name) {
    // The toolbar names are matched by prefix, so any variant of the base passes; the others must
    // match exactly. For any other name, PreferencesPicture returns an empty pixmap without asking
    // ImageStore.
    return name.startsWith(u"cog32") || name.startsWith(u"devicefolder32") ||
           name.startsWith(u"chartnetwork32") || name.startsWith(u"tools32") ||
           name == u"exclamationtriangle32dk" || name == u"timesdk" || name == u"timeslt";
}

}  // namespace

QPixmap PreferencesPicture(const QString& name) {
    // Initialising a function-local static runs registerAll only on the first call; the comma
    // operator yields true for the flag.
    static const bool registered = (registerAll(), true);
    Q_UNUSED(registered);
    return known(name) ? ImageStore::Picture(name) : QPixmap();
}
