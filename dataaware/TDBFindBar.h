#pragma once

#include "TFindBar.h"
#include "TRowSearch.h"

class QLabel;
class TDBGrid;

/// The find bar below a grid: a text box, Find Next (F3, and Enter in the box), Find Previous
/// (Shift+F3), "Whole value" and "All columns" (otherwise the current column). It moves the
/// grid's current row to the next or previous row, in the grid's order, whose value as shown
/// contains the text (or is it), and the current cell to the column matched; "Not found" where
/// none is, the row staying. Ctrl+F in the window shows it; Escape in it closes it (TFindBar).
class TDBFindBar : public TFindBar {
    Q_OBJECT
public:
    TDBFindBar(TDBGrid* grid, QWidget* parent);

    void FindNext() { Find(true); }
    void FindPrevious() { Find(false); }
    /// What the bar last said: "Not found", or nothing.
    QString Result() const;

protected:
    void FindOn(bool forward) override { Find(forward); }

private:
    void Find(bool forward);
    /// The fields a find looks in: the current column's, or every column shown, left to right;
    /// never a long or binary value's, which shows as a placeholder.
    QList<int> SearchedFields() const;

    TDBGrid* FGrid;
    QPushButton* FBtnFindNext;
    QPushButton* FBtnFindPrevious;
    QCheckBox* FChkWholeValue;
    QCheckBox* FChkAllColumns;
    QLabel* FLblResult;
};
