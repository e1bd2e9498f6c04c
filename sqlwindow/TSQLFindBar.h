#pragma once

#include "TFindBar.h"

class QLabel;
class QsciScintilla;

/// The bar that finds and replaces text in an editor: the next or previous match (round past
/// the end), replacing the match selected or every match at once (one step to undo), in any case
/// or matching it. Escape and Close hide it and give the editor the focus back. F3 and Shift+F3
/// find the next and previous match, as the grid's find bar finds rows (TFindBar).
class TSQLFindBar : public TFindBar {
    Q_OBJECT
public:
    TSQLFindBar(QsciScintilla* editor, QWidget* parent);

    /// Shows the bar with the editor's selection (within one line) as the text to find, the
    /// replace row too when `replacing`, and the focus in the text to find.
    void Open(bool replacing);
    void Close() { HideBar(); }

    /// Selects the next match after the selection (the previous one before it); false when
    /// there is none.
    bool FindNext();
    bool FindPrevious();
    /// F3 (Shift+F3 backward), in the editor or the bar: the next match of the text to find, or
    /// the bar opened for one where there is none yet.
    void FindAgain(bool forward);
    /// Replaces the match selected, then selects the next one; with no match selected, selects
    /// the next one only.
    void Replace();
    /// Replaces every match; returns how many.
    int ReplaceAll();

    QLineEdit* ReplaceText;
    QCheckBox* MatchCase;
    QPushButton* BtnFindPrevious;
    QPushButton* BtnFindNext;
    QPushButton* BtnReplace;
    QPushButton* BtnReplaceAll;
    QPushButton* BtnClose;
    /// What the last search found: nothing, or how many were replaced.
    QLabel* Status;

protected:
    void FindOn(bool forward) override;
    /// Enter in the replacement replaces.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Searches from the selection's end forward, or from its start backward.
    bool Find(bool forward, bool fromSelectionStart = false);
    bool SelectionMatches() const;

    QsciScintilla* FEditor;
    QList<QWidget*> FReplaceRow;
};
