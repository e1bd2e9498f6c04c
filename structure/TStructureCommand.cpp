#include "TStructureCommand.h"

#include "OZMDBViewerStructure.h"
#include "TExceptionRoute.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TStructureReader.h"

#include <QAction>
#include <QWidget>

#include <memory>

TStructureCommand::TStructureCommand(TODBCDataSet& dataSet, QWidget* window)
    : QObject(window), FDataSet(dataSet), FWindow(window),
      FAction(new QAction(QStringLiteral("Structure"), this)) {
    FAction->setObjectName(QStringLiteral("ActStructure"));
    FAction->setShortcut(Qt::Key_F4);
    FAction->setToolTip(QStringLiteral("The columns, key, indexes and foreign keys of the table "
                                       "shown (F4)"));
    // F4 in the widget the action is added to, and in its children (a cell's editor).
    FAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FAction->setEnabled(FDataSet.Active());
    connect(&FDataSet, &TDataSet::StateChanged, FAction,
            [this] { FAction->setEnabled(FDataSet.Active()); });
    connect(FAction, &QAction::triggered, this, &TStructureCommand::Execute);
}

void TStructureCommand::Execute() {
    TExceptionRoute::Guard([this] { Open(); });
}

void TStructureCommand::Open() {
    if (!FDataSet.Active() || !FDataSet.hDbc())
        return;
    // Read first: a failed reading shows no window.
    auto window = std::make_unique<TStructureDlg>(FWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (FDataSet.Table().isEmpty())
        window->ShowResult(FDataSet.ResultStructure());
    else
        window->ShowTable(TStructureReader(*FDataSet.hDbc()).Read(FDataSet.Table()));
    window.release()->show();
}
