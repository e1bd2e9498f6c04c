#pragma once

#include "SQLStatements.h"

#include <Qsci/qsciscintilla.h>

#include <QString>
#include <QTimer>

class QKeyEvent;
class TSQLCompletion;

/// The SQL window's memo: an SQL editor (highlighting, line numbers, matching braces, undo,
/// completion of names) that keeps a memo's keys: Enter breaks the line and Tab moves the
/// focus on. Its keys for running and recalling statements and for finding are told as signals.
class TSQLMemo : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSQLMemo(QWidget* parent = nullptr);

    /// The whole text, each line end as CR LF.
    QString MemoText() const;
    /// A stretch of text(), each line end as CR LF.
    QString MemoText(TTextRange range) const;
    /// Replaces the whole text (its line ends as CR LF), the cursor at its start; undo brings
    /// the old text back.
    void ReplaceText(const QString& text);

    /// The selection where there is one, else the statement the cursor stands in
    /// (statementAt), as a stretch of text().
    TTextRange CurrentStatement() const;
    /// Marks a stretch of text() (the text being sent) until FadeMark.
    void Mark(TTextRange range);
    /// Takes the mark away after a moment.
    void FadeMark();
    /// The stretch of text() marked now; empty without a mark.
    TTextRange Marked() const;

    TSQLCompletion& Completion() const { return *FCompletion; }

Q_SIGNALS:
    /// Ctrl+Enter.
    void OpenStatementRequested();
    /// Ctrl+Shift+Enter.
    void ExecStatementRequested();
    /// Ctrl+Up.
    void OlderStatementRequested();
    /// Ctrl+Down.
    void NewerStatementRequested();
    /// Ctrl+F.
    void FindRequested();
    /// Ctrl+H.
    void ReplaceRequested();
    /// F3 and Shift+F3, as in the grid's find bar.
    void FindNextRequested();
    void FindPreviousRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Tab and Shift+Tab move the focus, as in a memo; the editor alone would insert a tab.
    bool focusNextPrevChild(bool next) override;

private:
    long Send(unsigned int message, qsizetype wParam = 0, qsizetype lParam = 0) const;
    /// The editor's position (in UTF-8 bytes) of an index into text(), and back.
    qsizetype EditorPosition(qsizetype index) const;
    qsizetype TextIndex(qsizetype position) const;
    /// Whether the name chosen in the open completion list is the word typed already, as it
    /// would be written: nothing is left to complete.
    bool CompletionTyped() const;
    /// A name was chosen from the completion list (word starting at `position`): it goes into
    /// the text as the driver must read it.
    void CompletionChosen(const char* entry, int position);

    QsciLexer* FLexer;
    TSQLCompletion* FCompletion;
    int FMarkIndicator = -1;
    QTimer FFade;
};
