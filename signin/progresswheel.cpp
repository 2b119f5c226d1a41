/*
 * Draws a wheel of kSpokes rounded lines and turns it with a timer that the show and hide events
 * start and stop; each tick moves the leading spoke one step and asks for a repaint.
 */
#include "signin/progresswheel.h"

#include <QPainter>

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    mTurn.setInterval(80);
    connect(&mTurn, &QTimer::timeout, this, [this] {
        // At 12 spokes and 80 ms per tick, a full turn takes 960 ms.
        mLeadingSpoke = (mLeadingSpoke + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    // The stroke is side / 9 but never thinner than 1.5; at the 16 px hint it is about 1.78.
    QPen pen(color, qMax<qreal>(1.5, side / 9), Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The leading spoke is solid; those behind it fade.
        const int behind = (mLeadingSpoke - spoke + kSpokes) % kSpokes;
        // Alpha falls with distance behind the leader: behind 0 gives 1.0, behind 6 gives 0.6, and
        // behind 11 (the spoke just past it) about 0.27.
        color.setAlphaF(1.0 - 0.8 * behind / kSpokes);
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.44));
        painter.rotate(360.0 / kSpokes);
    }
}

void ProgressWheel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mTurn.start();
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    mTurn.stop();
}
