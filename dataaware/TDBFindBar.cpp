#include "TDBFindBar.h"

#include "TDBGrid.h"
#include "TDataLink.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TExceptionRoute.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QLatin1String(name));
    // Enter on a focused button presses it, as on the window's other buttons.
    made->setAutoDefault(true);
    return made;
}

QCheckBox* checkBox(const QString& caption, const char* name, QWidget* parent) {
    auto* made = new QCheckBox(caption, parent);
    made->setObjectName(QLatin1String(name));
    return made;
}

} // namespace

TDBFindBar::TDBFindBar(TDBGrid* grid, QWidget* parent)
    : QWidget(parent), FGrid(grid), FEdtFind(new QLineEdit(this)),
      FBtnFindNext(button(QStringLiteral("Find Next"), "BtnFindNext", this)),
      FBtnFindPrevious(button(QStringLiteral("Find Previous"), "BtnFindPrevious", this)),
      FChkWholeValue(checkBox(QStringLiteral("Whole value"), "ChkWholeValue", this)),
      FChkAllColumns(checkBox(QStringLiteral("All columns"), "ChkAllColumns", this)),
      FLblResult(new QLabel(this)) {
    FEdtFind->setObjectName(QStringLiteral("EdtFind"));
    FEdtFind->setAccessibleName(QStringLiteral("Find"));
    FEdtFind->setPlaceholderText(QStringLiteral("Find"));
    FEdtFind->setToolTip(QStringLiteral("Text to find in the values as the grid shows them, "
                                        "without regard to case: Enter or F3 finds the next "
                                        "row, Shift+F3 the previous one"));
    FLblResult->setObjectName(QStringLiteral("LblFindResult"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FEdtFind, 1);
    layout->addWidget(FBtnFindNext);
    layout->addWidget(FBtnFindPrevious);
    layout->addWidget(FChkWholeValue);
    layout->addWidget(FChkAllColumns);
    layout->addWidget(FLblResult, 1);

    connect(FEdtFind, &QLineEdit::returnPressed, this, &TDBFindBar::FindNext);
    connect(FEdtFind, &QLineEdit::textChanged, FLblResult, &QLabel::clear);
    connect(FBtnFindNext, &QPushButton::clicked, this, &TDBFindBar::FindNext);
    connect(FBtnFindPrevious, &QPushButton::clicked, this, &TDBFindBar::FindPrevious);
    // The window's keys, wherever its focus is.
    const auto windowKey = [parent](const QKeySequence& keys) {
        auto* shortcut = new QShortcut(keys, parent);
        shortcut->setContext(Qt::WindowShortcut);
        return shortcut;
    };
    connect(windowKey(QKeySequence::Find), &QShortcut::activated, this, &TDBFindBar::ShowBar);
    connect(windowKey(QKeySequence(Qt::Key_F3)), &QShortcut::activated, this,
            &TDBFindBar::FindNext);
    connect(windowKey(QKeySequence(Qt::SHIFT | Qt::Key_F3)), &QShortcut::activated, this,
            &TDBFindBar::FindPrevious);
    hide();
}

void TDBFindBar::ShowBar() {
    show();
    FEdtFind->setFocus(Qt::ShortcutFocusReason);
    FEdtFind->selectAll();
}

QString TDBFindBar::Result() const {
    return FLblResult->text();
}

void TDBFindBar::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        hide();
        FGrid->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    // Enter that the box used goes no further, to the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<int> TDBFindBar::SearchedFields() const {
    const TDataSet* dataSet = FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
    QList<int> fields;
    const auto add = [&](int field) {
        if (field >= 0 && field < dataSet->FieldCount() && !dataSet->Fields(field)->IsBlob())
            fields << field;
    };
    if (!FChkAllColumns->isChecked()) {
        add(qMax(FGrid->currentIndex().column(), 0));
        return fields;
    }
    const QHeaderView* header = FGrid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int field = header->logicalIndex(visual);
        if (!header->isSectionHidden(field))
            add(field);
    }
    return fields;
}

void TDBFindBar::Find(bool forward) {
    if (!isVisible()) {
        ShowBar();
        if (FEdtFind->text().isEmpty())
            return;
    }
    TDataSet* dataSet = FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || FEdtFind->text().isEmpty()) {
        FLblResult->clear();
        return;
    }
    const TRowSearch search{FEdtFind->text(), FChkWholeValue->isChecked(), SearchedFields()};
    if (search.Fields.isEmpty()) {
        FLblResult->setText(QStringLiteral("Long and binary values are not searched"));
        return;
    }
    TSearchResult result;
    bool ran = false;
    TExceptionRoute::Guard([&] {
        result = dataSet->Find(search, forward);
        ran = true;
    });
    if (result.Found())
        FGrid->ShowField(result.Field);
    FLblResult->setText(!ran || result.Found() ? QString()
                        : result.Stopped       ? QStringLiteral("Stopped")
                                               : QStringLiteral("Not found"));
}
