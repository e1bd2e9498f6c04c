/*
 * Runs find and replace on a QScintilla editor from a bar of two rows. The bar stores no match
 * position: typing, stepping and single replacement all go through Find, which starts from the
 * editor's current selection. Replace needs Find to have just selected the match again, while
 * ReplaceAll makes its own pass from the start of the text. Both report through Status.
 */
#include "TSQLFindBar.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSQLFindBar::TSQLFindBar(QsciScintilla* editor, QWidget* parent)
    : TFindBar(editor, parent), ReplaceText(new QLineEdit(this)),
      MatchCase(AddCheckBox(QStringLiteral("Match case"), "ChkMatchCase")),
      BtnFindPrevious(AddButton(QStringLiteral("Previous"), "BtnFindPrevious")),
      BtnFindNext(AddButton(QStringLiteral("Next"), "BtnFindNext")),
      BtnReplace(AddButton(QStringLiteral("Replace"), "BtnReplace")),
      BtnReplaceAll(AddButton(QStringLiteral("Replace All"), "BtnReplaceAll")),
      BtnClose(AddButton(QStringLiteral("Close"), "BtnClose")), Status(new QLabel(this)),
      FEditor(editor) {
    setObjectName(QStringLiteral("FindBar"));
    QLineEdit* findText = FindBox();
    auto* findLabel = new QLabel(QStringLiteral("Find:"), this);
    auto* replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    findLabel->setBuddy(findText);
    replaceLabel->setBuddy(ReplaceText);
    findText->setAccessibleName(findLabel->text());
    ReplaceText->setAccessibleName(replaceLabel->text());
    // Open shows or hides these together. Status shares their grid row but is left out, so "Not
    // found" can still appear when only finding.
    FReplaceRow = {replaceLabel, ReplaceText, BtnReplace, BtnReplaceAll};

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(findText, 0, 1);
    layout->addWidget(BtnFindPrevious, 0, 2);
    layout->addWidget(BtnFindNext, 0, 3);
    layout->addWidget(MatchCase, 0, 4);
    layout->addWidget(BtnClose, 0, 5);
    layout->addWidget(replaceLabel, 1, 0);
    layout->addWidget(ReplaceText, 1, 1);
    layout->addWidget(BtnReplace, 1, 2);
    layout->addWidget(BtnReplaceAll, 1, 3);
    layout->addWidget(Status, 1, 4, 1, 2);
    layout->setColumnStretch(1, 1);

    // Lets eventFilter see Enter before the line edit handles it.
    ReplaceText->installEventFilter(this);
    // Found as typed, from where the match found so far starts.
    connect(findText, &QLineEdit::textEdited, this, [this] { Find(true, true); });
    connect(BtnFindNext, &QPushButton::clicked, this, &TSQLFindBar::FindNext);
    connect(BtnFindPrevious, &QPushButton::clicked, this, &TSQLFindBar::FindPrevious);
    connect(BtnReplace, &QPushButton::clicked, this, &TSQLFindBar::Replace);
    connect(BtnReplaceAll, &QPushButton::clicked, this, &TSQLFindBar::ReplaceAll);
    connect(BtnClose, &QPushButton::clicked, this, &TSQLFindBar::Close);
}

void TSQLFindBar::Open(bool replacing) {
    // A selection that spans lines is not taken, and the text searched for last stays in the box.
    const QString selected = FEditor->selectedText();
    if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(u'\r'))
        FindBox()->setText(selected);
    for (QWidget* widget : std::as_const(FReplaceRow))
        widget->setVisible(replacing);
    Status->clear();
    ShowBar();
}

// Stepping forward starts at the selection's end, or the match already selected would be found
// again. Typing starts at its start, so a match can grow: with "sel" selected at 10 to 13, adding
// "e" finds "sele" at 10, which a search from 13 would pass by.
bool TSQLFindBar::Find(bool forward, bool fromSelectionStart) {
    int line = -1;
    int index = -1;
    const int from = static_cast<int>(FEditor->SendScintilla(
        forward && !fromSelectionStart ? QsciScintilla::SCI_GETSELECTIONEND
                                       : QsciScintilla::SCI_GETSELECTIONSTART));
    // Scintilla counts positions in bytes, while findFirst takes a line and a character index, so
    // the position must be converted.
    FEditor->lineIndexFromPosition(from, &line, &index);
    // The fixed flags mean plain text rather than a regular expression, parts of words allowed,
    // and wrapping round at the end.
    const bool found = FEditor->findFirst(FindBox()->text(), false, MatchCase->isChecked(), false,
                                          true, forward, line, index);
    // An empty search text finds nothing either, but that is not reported as a failure.
    Status->setText(found || FindBox()->text().isEmpty() ? QString() : QStringLiteral("Not found"));
    return found;
}

bool TSQLFindBar::FindNext() {
    return Find(true);
}

bool TSQLFindBar::FindPrevious() {
    return Find(false);
}

void TSQLFindBar::FindOn(bool forward) {
    FindAgain(forward);
}

void TSQLFindBar::FindAgain(bool forward) {
    if (FindBox()->text().isEmpty()) {
        Open(false);
        return;
    }
    // Unlike Open, this leaves the text to find as it is, even when something else is selected in
    // the editor.
    show();
    Find(forward);
}

bool TSQLFindBar::SelectionMatches() const {
    const QString find = FindBox()->text();
    // Without the empty check, an empty search text would equal an empty selection and count as a
    // match.
    return !find.isEmpty() &&
           FEditor->selectedText().compare(find, MatchCase->isChecked() ? Qt::CaseSensitive
                                                                        : Qt::CaseInsensitive) == 0;
}

void TSQLFindBar::Replace() {
    // The editor replaces only what its own search found: the match selected is found anew.
    if (SelectionMatches() && Find(true, true))
        FEditor->replace(ReplaceText->text());
    FindNext();
}

int TSQLFindBar::ReplaceAll() {
    int replaced = 0;
    // Groups all replacements into one undo step; endUndoAction must follow even when nothing
    // matched.
    FEditor->beginUndoAction();
    for (bool found = FEditor->findFirst(FindBox()->text(), false, MatchCase->isChecked(), false,
                                         false, true, 0, 0, false);
         found; found = FEditor->findNext()) {
        FEditor->replace(ReplaceText->text());
        ++replaced;
    }
    FEditor->endUndoAction();
    Status->setText(QStringLiteral("%1 replaced").arg(replaced));
    return replaced;
}

bool TSQLFindBar::eventFilter(QObject* watched, QEvent* event) {
    // The cast below relies on this check of the event type. All other events go to the base
    // class, which has its own filtering.
    if (watched != ReplaceText || event->type() != QEvent::KeyPress)
        return TFindBar::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return TFindBar::eventFilter(watched, event);
    Replace();
    // Returning true stops the key here, so the line edit does not handle it as well.
    return true;
}
