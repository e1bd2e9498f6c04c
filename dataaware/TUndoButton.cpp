#include "TUndoButton.h"

#include "TDataLink.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"

TUndoButton::TUndoButton(QWidget* parent) : QToolButton(parent), FDataLink(new TDataLink(this)) {
    setText(QStringLiteral("Undo"));
    setAccessibleName(QStringLiteral("Undo"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this,
            [this] { TExceptionRoute::Guard([this] { Click(); }); });
    // Every change of the data set may have saved, taken back or forgotten a change.
    connect(FDataLink, &TDataLink::StateChanged, this, &TUndoButton::UpdateState);
    connect(FDataLink, &TDataLink::DataChanged, this, &TUndoButton::UpdateState);
    connect(FDataLink, &TDataLink::RecordChanged, this, &TUndoButton::UpdateState);
    connect(FDataLink, &TDataLink::Scrolled, this, &TUndoButton::UpdateState);
    UpdateState();
}

TDataSource* TUndoButton::DataSource() const {
    return FDataLink->DataSource();
}

void TUndoButton::SetDataSource(TDataSource* dataSource) {
    FDataLink->SetDataSource(dataSource);
    UpdateState();
}

void TUndoButton::UpdateState() {
    const TDataSet* dataSet = FDataLink->DataSet();
    setEnabled(dataSet && dataSet->CanUndo());
    // Asked at every move of the data set: the tooltip changes only with the history.
    const QString text = dataSet ? dataSet->UndoText() : QStringLiteral("Nothing to undo");
    if (text != toolTip())
        setToolTip(text);
}

void TUndoButton::Click() {
    if (TDataSet* dataSet = FDataLink->DataSet())
        dataSet->Undo();
}
