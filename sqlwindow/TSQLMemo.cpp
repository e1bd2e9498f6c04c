#include "TSQLMemo.h"

#include "TSQLCompletion.h"

#include <Qsci/qscilexersql.h>

#include <QKeyEvent>

namespace {

// How long the text just sent stays marked.
constexpr int MarkMilliseconds = 700;

/// QScintilla's SQL lexer, with the dot between a table's name and its column's for completion.
class TSQLLexer : public QsciLexerSQL {
public:
    using QsciLexerSQL::QsciLexerSQL;
    QStringList autoCompletionWordSeparators() const override { return {QStringLiteral(".")}; }
};

QFont memoFont() {
    // "Courier New" where it is installed, another fixed-pitch font where it is not.
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QString withCrLf(QStringView text) {
    QString lines;
    lines.reserve(text.size() + text.size() / 32);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines += text.sliced(from, i - from);
        lines += QLatin1String("\r\n");
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    lines += text.sliced(from);
    return lines;
}

} // namespace

TSQLMemo::TSQLMemo(QWidget* parent)
    : QsciScintilla(parent), FLexer(new TSQLLexer(this)), FCompletion(new TSQLCompletion(FLexer)) {
    setUtf8(true);
    // A memo's lines end in CR LF: typed, pasted and loaded alike.
    setEolMode(EolWindows);
    const QFont font = memoFont();
    setFont(font);
    setMarginsFont(font);
    FLexer->setDefaultFont(font);
    FLexer->setFont(font);
    // Quoted names apart from strings: the lexer reads "x" as a string of another kind.
    FLexer->setColor(QColor(0x00, 0x66, 0x80), QsciLexerSQL::DoubleQuotedString);
    setLexer(FLexer);

    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setMarginWidth(1, 0);
    setBraceMatching(SloppyBraceMatch);
    setTabWidth(4);

    setAutoCompletionSource(AcsAPIs);
    setAutoCompletionThreshold(2);
    setAutoCompletionCaseSensitivity(false);
    Send(SCI_AUTOCSETORDER, SC_ORDER_PERFORMSORT);
    // A name may hold "?", which would otherwise start the number of an entry's picture.
    Send(SCI_AUTOCSETTYPESEPARATOR, 0x1f);
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            &TSQLMemo::CompletionChosen);

    // Positions as Qt counts them, without walking the text each time.
    Send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);

    FMarkIndicator = indicatorDefine(FullBoxIndicator);
    setIndicatorForegroundColor(QColor(255, 176, 0, 110), FMarkIndicator);
    FFade.setSingleShot(true);
    FFade.setInterval(MarkMilliseconds);
    connect(&FFade, &QTimer::timeout, this, [this] { Mark({}); });
}

long TSQLMemo::Send(unsigned int message, qsizetype wParam, qsizetype lParam) const {
    return SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

qsizetype TSQLMemo::EditorPosition(qsizetype index) const {
    return Send(SCI_POSITIONRELATIVECODEUNITS, 0, index);
}

qsizetype TSQLMemo::TextIndex(qsizetype position) const {
    return Send(SCI_COUNTCODEUNITS, 0, position);
}

QString TSQLMemo::MemoText() const {
    return withCrLf(text());
}

QString TSQLMemo::MemoText(TTextRange range) const {
    const QString whole = text();
    return withCrLf(QStringView(whole).sliced(range.Start, range.Length()));
}

void TSQLMemo::ReplaceText(const QString& text) {
    const QByteArray bytes = withCrLf(text).toUtf8();
    beginUndoAction();
    Send(SCI_SETTARGETRANGE, 0, Send(SCI_GETLENGTH));
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    endUndoAction();
    Send(SCI_GOTOPOS, 0);
}

TTextRange TSQLMemo::CurrentStatement() const {
    if (hasSelectedText())
        return {TextIndex(Send(SCI_GETSELECTIONSTART)), TextIndex(Send(SCI_GETSELECTIONEND))};
    return statementAt(text(), TextIndex(Send(SCI_GETCURRENTPOS)));
}

void TSQLMemo::Mark(TTextRange range) {
    FFade.stop();
    Send(SCI_SETINDICATORCURRENT, FMarkIndicator);
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
    if (range.IsEmpty())
        return;
    const qsizetype start = EditorPosition(range.Start);
    Send(SCI_INDICATORFILLRANGE, start, EditorPosition(range.End) - start);
}

void TSQLMemo::FadeMark() {
    FFade.start();
}

TTextRange TSQLMemo::Marked() const {
    const qsizetype length = Send(SCI_GETLENGTH);
    const qsizetype start = Send(SCI_INDICATORVALUEAT, FMarkIndicator, 0) != 0
                                ? 0
                                : Send(SCI_INDICATOREND, FMarkIndicator, 0);
    if (start >= length)
        return {};
    return {TextIndex(start), TextIndex(Send(SCI_INDICATOREND, FMarkIndicator, start))};
}

void TSQLMemo::keyPressEvent(QKeyEvent* event) {
    struct TKeyRequest {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        void (TSQLMemo::*Request)();
    };
    static const TKeyRequest Requests[] = {
        {Qt::Key_Return, Qt::ControlModifier, &TSQLMemo::OpenStatementRequested},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier,
         &TSQLMemo::ExecStatementRequested},
        {Qt::Key_Up, Qt::ControlModifier, &TSQLMemo::OlderStatementRequested},
        {Qt::Key_Down, Qt::ControlModifier, &TSQLMemo::NewerStatementRequested},
        {Qt::Key_F, Qt::ControlModifier, &TSQLMemo::FindRequested},
        {Qt::Key_H, Qt::ControlModifier, &TSQLMemo::ReplaceRequested},
        {Qt::Key_F3, Qt::NoModifier, &TSQLMemo::FindNextRequested},
        {Qt::Key_F3, Qt::ShiftModifier, &TSQLMemo::FindPreviousRequested},
    };
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The keypad's Enter is Enter too.
    const int key = event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
    const bool enter = key == Qt::Key_Return;
    void (TSQLMemo::*request)() = nullptr;
    for (const TKeyRequest& candidate : Requests)
        if (candidate.Key == key && candidate.Modifiers == modifiers)
            request = candidate.Request;
    if (request) {
        cancelList();
        event->accept();
        Q_EMIT(this->*request)();
        return;
    }
    // Enter picks a name from an open list, unless the name is typed in full already: then it
    // breaks the line, as everywhere else.
    if (enter && modifiers == Qt::NoModifier && isListActive() && CompletionTyped())
        cancelList();
    QsciScintilla::keyPressEvent(event);
}

bool TSQLMemo::focusNextPrevChild(bool next) {
    cancelList();
    return QWidget::focusNextPrevChild(next);
}

bool TSQLMemo::CompletionTyped() const {
    QByteArray entry(Send(SCI_AUTOCGETCURRENTTEXT) + 1, '\0');
    SendScintilla(SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void*>(entry.data()));
    const long caret = Send(SCI_GETCURRENTPOS);
    const long wordStart = Send(SCI_WORDSTARTPOSITION, caret, 1);
    const QString typed = text(static_cast<int>(wordStart), static_cast<int>(caret));
    return FCompletion->WrittenEntry(QString::fromUtf8(entry.constData())) == typed;
}

void TSQLMemo::CompletionChosen(const char* entry, int position) {
    const QString listed = QString::fromUtf8(entry);
    const QString written = FCompletion->WrittenEntry(listed);
    if (written == listed)
        return;
    // The list would insert the name as it shows it: it goes in quoted instead, a quote typed
    // before the word taken in.
    cancelList();
    long start = position;
    const long end = Send(SCI_GETCURRENTPOS);
    const QByteArray quote = written.left(1).toUtf8();
    if (start >= quote.size() &&
        text(static_cast<int>(start - quote.size()), static_cast<int>(start)).toUtf8() == quote)
        start -= quote.size();
    const QByteArray bytes = written.toUtf8();
    beginUndoAction();
    Send(SCI_SETTARGETRANGE, start, end);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    Send(SCI_GOTOPOS, start + bytes.size());
    endUndoAction();
}
