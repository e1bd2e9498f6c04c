/*
 * Draws a spool as a hex dump, reading just the bytes for the lines on screen, so the size of the
 * value does not affect the cost of painting. SetSpool and resizing recompute the scroll ranges,
 * and paintEvent turns the bar's position back into a line number with the same linesPerStep. The
 * spool is borrowed, so its owner must call SetSpool(nullptr) before freeing it.
 */
#include "THexView.h"

#include "TValueSpool.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

#include <limits>

namespace {

/// The scroll bar counts in ints: a longer dump scrolls in steps of several lines.
qint64 linesPerStep(qint64 lines) {
    // For 3,000,000,000 lines the quotient is 1 and the step 2, which leaves 1,500,000,000
    // positions, within an int. Shorter dumps get a step of 1.
    return std::max<qint64>(1, lines / std::numeric_limits<int>::max() + 1);
}

} // namespace

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setAccessibleName(QStringLiteral("Hex"));
}

void THexView::SetSpool(const TValueSpool* spool) {
    FSpool = spool;
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
    viewport()->update();
}

// Rounds up, so a last, partly filled line counts; an empty spool has no lines.
qint64 THexView::LineCount() const {
    return FSpool ? (FSpool->Size() + BytesPerLine - 1) / BytesPerLine : 0;
}

// Bytes missing from a short line become three spaces each, so the text column stays aligned.
// Offset 255 prints as 000000ff; longer offsets widen the field beyond eight digits.
QString THexView::Format(qint64 offset, QByteArrayView bytes) {
    QString line = QStringLiteral("%1  ").arg(offset, 8, 16, QLatin1Char('0'));
    for (int i = 0; i < BytesPerLine; ++i) {
        if (i < bytes.size())
            line +=
                QStringLiteral("%1 ").arg(static_cast<uchar>(bytes[i]), 2, 16, QLatin1Char('0'));
        else
            line += QStringLiteral("   ");
        if (i == BytesPerLine / 2 - 1)
            line += QLatin1Char(' ');
    }
    line += QStringLiteral(" |");
    // Bytes from 0x80 up print as dots whether char is signed or not: negative values fail the
    // first test, large ones the second.
    for (const char byte : bytes)
        line += byte >= 0x20 && byte < 0x7f ? QLatin1Char(byte) : QLatin1Char('.');
    line += QLatin1Char('|');
    return line;
}

QString THexView::LineText(qint64 line) const {
    if (!FSpool || line < 0 || line >= LineCount())
        return {};
    const QByteArray bytes = FSpool->Read(line * BytesPerLine, BytesPerLine);
    return Format(line * BytesPerLine, bytes);
}

int THexView::LineHeight() const {
    return fontMetrics().height();
}

void THexView::UpdateScrollBar() {
    const qint64 lines = LineCount();
    const qint64 step = linesPerStep(lines);
    const int visible = std::max(1, viewport()->height() / LineHeight());
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<qint64>(0, lines - visible) / step));
    verticalScrollBar()->setPageStep(visible);
    // Formatting no bytes gives the full width except the text column, so the width of
    // BytesPerLine characters is added.
    horizontalScrollBar()->setRange(
        0,
        std::max(0, fontMetrics().horizontalAdvance(Format(0, QByteArrayView())) +
                        fontMetrics().horizontalAdvance(QString(BytesPerLine, QLatin1Char('0'))) -
                        viewport()->width()));
}

void THexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void THexView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!FSpool)
        return;
    const int height = LineHeight();
    const qint64 first = verticalScrollBar()->value() * linesPerStep(LineCount());
    // One extra line covers the strip left at the bottom when the height is not a multiple of the
    // line height.
    const int visible = viewport()->height() / height + 1;
    // One read for the lines on screen.
    const QByteArray bytes = FSpool->Read(first * BytesPerLine, qint64(visible) * BytesPerLine);
    const int x = -horizontalScrollBar()->value();
    // Bounded by the bytes actually read, so painting stops at the end of the value and the last
    // line may be short.
    for (int i = 0; i * BytesPerLine < bytes.size(); ++i) {
        const QByteArrayView line(
            bytes.constData() + i * BytesPerLine,
            std::min<qsizetype>(BytesPerLine, bytes.size() - i * BytesPerLine));
        // drawText takes the baseline, hence the ascent added to the top of the line.
        painter.drawText(x, i * height + fontMetrics().ascent(),
                         Format((first + i) * BytesPerLine, line));
    }
}
