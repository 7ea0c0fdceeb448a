/*
 * Shows an hourglass pointer marked "SQL" across the application while database operations run,
 * and restores the previous pointer a delay after one ends. OperationBegins pushes the override
 * pointer at most once and cancels any pending restore, so back-to-back operations keep it without
 * flicker. OperationEnds starts the restore timer, and Restore pops the override only when one was
 * pushed, which keeps the application's override stack balanced, destruction included.
 */
#include "widgets/dberror/TWaitPointer.h"

#include "platform/TClock.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int CursorSize = 32;

QPixmap drawWaitPointer() {
    QPixmap pixmap(CursorSize, CursorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Hourglass: two glass bulbs between a top and a bottom bar, sand running down.
    const QPen outline(Qt::black, 1.2);
    painter.setPen(outline);
    painter.setBrush(Qt::white);
    QPainterPath glass;
    glass.moveTo(9, 3);
    glass.lineTo(23, 3);
    glass.cubicTo(23, 9, 17, 10, 17, 11.5);
    glass.cubicTo(17, 13, 23, 14, 23, 20);
    glass.lineTo(9, 20);
    glass.cubicTo(9, 14, 15, 13, 15, 11.5);
    glass.cubicTo(15, 10, 9, 9, 9, 3);
    painter.drawPath(glass);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 150, 40));
    QPainterPath sand;
    sand.moveTo(12, 6.5);
    sand.lineTo(20, 6.5);
    sand.lineTo(16, 10);
    sand.closeSubpath();
    sand.moveTo(16, 15);
    sand.lineTo(21, 19.5);
    sand.lineTo(11, 19.5);
    sand.closeSubpath();
    painter.drawPath(sand);
    painter.setPen(outline);
    painter.setBrush(QColor(90, 60, 30));
    painter.drawRect(QRectF(7.5, 1, 17, 2.5));
    painter.drawRect(QRectF(7.5, 19.5, 17, 2.5));

    // "SQL" under the glass, white with a dark outline so it reads on any background. A path takes only an outline
    // face: a bitmap one (Windows keeps several, one of them named "MS Sans Serif") draws nothing.
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif, QFont::ForceOutline);
    font.setPixelSize(9);
    font.setBold(true);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("SQL"));
    const QRectF bounds = text.boundingRect();
    // Centres the text at x 16, the middle of the 32-pixel image, and y 27, below the bottom bar,
    // which ends at y 22.
    text.translate(16 - bounds.center().x(), 27 - bounds.center().y());
    // The 2-pixel black stroke goes first and the white fill over it, so only the stroke's outer
    // half shows as an outline.
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(text);
    return pixmap;
}

} // namespace

TWaitPointer::TWaitPointer(QObject* AParent) : QObject(AParent) {
    RestoreTimer.setInterval(RestoreDelayMs);
    connect(&RestoreTimer, &QTimer::timeout, this, &TWaitPointer::RestoreTimerTick);
}

TWaitPointer::~TWaitPointer() {
    Restore();
}

const QCursor& TWaitPointer::Cursor() {
    if (!DrawnCursor) {
        // The hot spot (16, 11) is the hourglass's neck, where the bulbs meet between x 15 and 17.
        DrawnCursor.emplace(drawWaitPointer(), 16, 11);
    }
    return *DrawnCursor;
}

void TWaitPointer::OperationBegins() {
    // A new operation within the delay cancels the pending restore, so the pointer stays up.
    RestoreTimer.stop();
    if (IsShown) {
        return;
    }
    QGuiApplication::setOverrideCursor(Cursor());
    IsShown = true;
}

void TWaitPointer::OperationEnds() {
    EndedAtMs = TClock::instance().elapsedMs();
    RestoreTimer.start();
}

void TWaitPointer::RestoreTimerTick() {
    // Restores only once the clock shows the full delay since the last end; an earlier tick leaves
    // the pointer for the next one.
    if (TClock::instance().elapsedMs() - EndedAtMs < RestoreDelayMs) {
        return;
    }
    RestoreTimer.stop();
    Restore();
}

void TWaitPointer::Restore() {
    if (IsShown) {
        QGuiApplication::restoreOverrideCursor();
        IsShown = false;
    }
}
