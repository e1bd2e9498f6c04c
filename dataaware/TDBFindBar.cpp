/*
 * Lays out the find row of a grid and leads its buttons and the window's shortcuts to a single
 * Find. That gathers the text, the whole-value choice and the fields to look in, leaves the search
 * itself to the grid's data set, and then has the grid put its current cell on the field matched.
 * The label keeps the outcome until the text changes or another find replaces it.
 */
#include "TDBFindBar.h"

#include "TDBGrid.h"
#include "TDataLink.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TExceptionRoute.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

TDBFindBar::TDBFindBar(TDBGrid* grid, QWidget* parent)
    : TFindBar(grid, parent), FGrid(grid),
      FBtnFindNext(AddButton(QStringLiteral("Find Next"), "BtnFindNext")),
      FBtnFindPrevious(AddButton(QStringLiteral("Find Previous"), "BtnFindPrevious")),
      FChkWholeValue(AddCheckBox(QStringLiteral("Whole value"), "ChkWholeValue")),
      FChkAllColumns(AddCheckBox(QStringLiteral("All columns"), "ChkAllColumns")),
      FLblResult(new QLabel(this)) {
    QLineEdit* box = FindBox();
    box->setObjectName(QStringLiteral("EdtFind"));
    box->setAccessibleName(QStringLiteral("Find"));
    box->setPlaceholderText(QStringLiteral("Find"));
    box->setToolTip(QStringLiteral("Text to find in the values as the grid shows them, "
                                   "without regard to case: Enter or F3 finds the next "
                                   "row, Shift+F3 the previous one"));
    FLblResult->setObjectName(QStringLiteral("LblFindResult"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(box, 1);
    layout->addWidget(FBtnFindNext);
    layout->addWidget(FBtnFindPrevious);
    layout->addWidget(FChkWholeValue);
    layout->addWidget(FChkAllColumns);
    layout->addWidget(FLblResult, 1);

    // The last outcome says nothing about a new text, so any edit clears it.
    connect(box, &QLineEdit::textChanged, FLblResult, &QLabel::clear);
    connect(FBtnFindNext, &QPushButton::clicked, this, &TDBFindBar::FindNext);
    connect(FBtnFindPrevious, &QPushButton::clicked, this, &TDBFindBar::FindPrevious);
    // The window's keys, wherever its focus is.
    const auto windowKey = [parent](const QKeySequence& keys) {
        // Owned by `parent` and not by the bar: a shortcut of a hidden widget does not fire, and
        // these have to work while the bar is hidden in order to show it.
        auto* shortcut = new QShortcut(keys, parent);
        shortcut->setContext(Qt::WindowShortcut);
        return shortcut;
    };
    connect(windowKey(QKeySequence::Find), &QShortcut::activated, this, &TDBFindBar::ShowBar);
    connect(windowKey(QKeySequence(Qt::Key_F3)), &QShortcut::activated, this,
            &TDBFindBar::FindNext);
    connect(windowKey(QKeySequence(Qt::SHIFT | Qt::Key_F3)), &QShortcut::activated, this,
            &TDBFindBar::FindPrevious);
}

QString TDBFindBar::Result() const {
    return FLblResult->text();
}

// Needs a data set, since `add` reads its fields without testing for one; Find calls this only
// after it has checked.
QList<int> TDBFindBar::SearchedFields() const {
    const TDataSet* dataSet = FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
    QList<int> fields;
    const auto add = [&](int field) {
        if (field >= 0 && field < dataSet->FieldCount() && !dataSet->Fields(field)->IsBlob())
            fields << field;
    };
    if (!FChkAllColumns->isChecked()) {
        // With no current cell the column is -1, and the first field is searched instead.
        add(qMax(FGrid->currentIndex().column(), 0));
        return fields;
    }
    const QHeaderView* header = FGrid->horizontalHeader();
    // Goes by position on screen, not by field number: with three columns and the last dragged to
    // the front, the order is 2, 0, 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int field = header->logicalIndex(visual);
        if (!header->isSectionHidden(field))
            add(field);
    }
    return fields;
}

void TDBFindBar::Find(bool forward) {
    // On a hidden bar the first find shows it, and goes on to search only when the box already
    // holds text.
    if (!isVisible()) {
        ShowBar();
        if (FindBox()->text().isEmpty())
            return;
    }
    TDataSet* dataSet = FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || FindBox()->text().isEmpty()) {
        FLblResult->clear();
        return;
    }
    const TRowSearch search{FindBox()->text(), FChkWholeValue->isChecked(), SearchedFields()};
    // Happens, for instance, when the current column is a long or binary one. It gets its own
    // message, because "Not found" would suggest that the values had been looked through.
    if (search.Fields.isEmpty()) {
        FLblResult->setText(QStringLiteral("Long and binary values are not searched"));
        return;
    }
    TSearchResult result;
    // Stays false when an exception ends the search inside Guard. The untouched result would
    // otherwise be reported as "Not found", although the search never finished.
    bool ran = false;
    TExceptionRoute::Guard([&] {
        result = dataSet->Find(search, forward);
        ran = true;
    });
    // ShowField puts the cell on the data set's active record, so it has to follow the search that
    // moves there.
    if (result.Found())
        FGrid->ShowField(result.Field);
    // Blank after a match, where the grid shows the answer, and after an exception. "Stopped" is
    // tested before "Not found", since a search that was broken off cannot tell that no row
    // matches.
    FLblResult->setText(!ran || result.Found() ? QString()
                        : result.Stopped       ? QStringLiteral("Stopped")
                                               : QStringLiteral("Not found"));
}
