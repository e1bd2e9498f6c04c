#include "TTextPage.h"

#include "TValueSpool.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

/// Bytes read at a time when the spool is checked for UTF-8.
constexpr qint64 ScanPiece = 1024 * 1024;
/// A cut goes after the last blank in this last part of a line's longest piece, where there is
/// one: the cut then falls where a wrapped line would end anyway.
constexpr qsizetype BlankWindow = TTextPage::CutLength / 4;

bool isValidUtf8(const TValueSpool& spool) {
    QStringDecoder check(QStringDecoder::Utf8);
    for (qint64 offset = 0; offset < spool.Size(); offset += ScanPiece) {
        (void)check.decode(spool.Read(offset, ScanPiece));
        if (check.hasError())
            return false;
    }
    // A sequence cut at the end is no valid text either.
    (void)check.decode(QByteArrayView());
    return !check.hasError();
}

/// The characters that end a block of the page (as QTextCursor::insertText takes them; a CR LF
/// is made one LF first).
bool endsBlock(char16_t character) {
    // Most characters are neither control characters nor beyond the paragraph separator.
    if (character > u'\r' && character < QChar::ParagraphSeparator)
        return false;
    switch (character) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case 0xfdd0: // QTextBeginningOfFrame
    case 0xfdd1: // QTextEndOfFrame
        return true;
    default:
        return false;
    }
}

/// Where a line longer than the longest laid out is cut: after its last blank near the end of
/// the longest piece, else at that end, never between the halves of a surrogate pair.
qsizetype cutPoint(QStringView line) {
    qsizetype cut = TTextPage::CutLength;
    if (line[cut - 1].isHighSurrogate())
        --cut;
    for (qsizetype at = cut; at > cut - BlankWindow; --at)
        if (line[at - 1].isSpace())
            return at;
    return cut;
}

} // namespace

QString spooledText(const TValueSpool& spool, qint64 limit) {
    const QByteArray head = spool.Read(0, limit);
    // The locale's 8-bit text where the bytes are no UTF-8.
    QStringDecoder decoder(isValidUtf8(spool) ? QStringDecoder::Utf8 : QStringDecoder::System);
    QString text = decoder.decode(head);
    if (spool.Size() > limit)
        text += QStringLiteral("\n\n[The first %1 bytes of %2 show here; Save As writes them all.]")
                    .arg(limit)
                    .arg(spool.Size());
    return text;
}

TTextPage::TTextPage(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Nothing is ever undone here: the marks' colour needs no record.
    setUndoRedoEnabled(false);
}

void TTextPage::SetText(QString text) {
    // One block end, as the editor makes it one: the marks' places below count on it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FMarks.clear();
    // The text with its long lines cut, made only once there is one: up to `copied` it is in
    // `shown`.
    QString shown;
    qsizetype copied = 0;
    const auto cutLine = [&](qsizetype at, qsizetype end) {
        if (shown.isNull())
            shown.reserve(text.size() + text.size() / CutLength * 2);
        while (end - at > CutLength) {
            at += cutPoint(QStringView(text).mid(at, end - at));
            shown += QStringView(text).mid(copied, at - copied);
            FMarks.push_back(static_cast<int>(shown.size()));
            shown += QChar(CutMark);
            shown += QLatin1Char('\n');
            copied = at;
        }
    };
    const auto* const characters = reinterpret_cast<const char16_t*>(text.constData());
    // Between two line feeds (found fast), only a stretch longer than a cut line can hold one:
    // that stretch alone is looked through for the other block ends.
    for (qsizetype stretch = 0; stretch <= text.size();) {
        qsizetype feed = text.indexOf(QLatin1Char('\n'), stretch);
        if (feed < 0)
            feed = text.size();
        qsizetype lineStart = stretch;
        for (qsizetype i = stretch; feed - stretch > CutLength && i <= feed; ++i) {
            if (i < feed && !endsBlock(characters[i]))
                continue;
            if (i - lineStart > CutLength)
                cutLine(lineStart, i);
            lineStart = i + 1;
        }
        stretch = feed + 1;
    }
    if (FMarks.empty()) {
        setPlainText(text);
        return;
    }
    shown += QStringView(text).mid(copied);
    setPlainText(shown);
    // The marks in the colour of text that is not the value's.
    QTextCharFormat markFormat;
    markFormat.setForeground(palette().placeholderText());
    QTextCursor mark(document());
    mark.beginEditBlock();
    for (const int at : FMarks) {
        mark.setPosition(at);
        mark.setPosition(at + 1, QTextCursor::KeepAnchor);
        mark.setCharFormat(markFormat);
    }
    mark.endEditBlock();
}

QString TTextPage::ValueText(int from, int to) const {
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const QString shown = range.selectedText();
    QString text;
    text.reserve(shown.size());
    // A range that begins right after a mark begins with its cut: no line ends there.
    qsizetype at = std::binary_search(FMarks.begin(), FMarks.end(), from - 1) ? 1 : 0;
    for (auto mark = std::lower_bound(FMarks.begin(), FMarks.end(), from);
         mark != FMarks.end() && *mark < to; ++mark) {
        const qsizetype index = *mark - from;
        text += QStringView(shown).mid(at, index - at);
        // The mark and the cut after it.
        at = std::min<qsizetype>(index + 2, shown.size());
    }
    if (at < shown.size())
        text += QStringView(shown).mid(at);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QMimeData* TTextPage::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    data->setText(ValueText(selection.selectionStart(), selection.selectionEnd()));
    return data;
}
