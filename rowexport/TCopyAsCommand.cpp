/*
 * Puts one action per text format into the grid's rows menu and copies the selected rows when one
 * is triggered. Each action carries its format into Copy, which has rowexport::copyRows build the
 * bytes and then hands them to the clipboard as UTF-8 text.
 */
#include "TCopyAsCommand.h"

#include "RowExport.h"
#include "TDBGrid.h"
#include "TExceptionRoute.h"
#include "TODBCDataSet.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

TCopyAsCommand::TCopyAsCommand(TODBCDataSet& dataSet, TDBGrid& grid, QObject* owner)
    : QObject(owner), FDataSet(dataSet), FGrid(grid) {
    const struct {
        const char* Name;
        const char* Text;
        TExportFormat Format;
    } commands[] = {{"ActCopyAsCsv", "Copy as CSV", TExportFormat::efCsv},
                    {"ActCopyAsSql", "Copy as SQL INSERT", TExportFormat::efSqlInsert},
                    {"ActCopyAsJson", "Copy as JSON", TExportFormat::efJson}};
    for (const auto& command : commands) {
        auto* action = new QAction(QLatin1String(command.Text), this);
        action->setObjectName(QLatin1String(command.Name));
        // The lambda runs long after this loop and its local table are gone, so it captures a copy
        // of the format.
        const TExportFormat format = command.Format;
        connect(action, &QAction::triggered, this, [this, format] { Copy(format); });
        FGrid.AddRowsAction(action);
        FActions << action;
    }
}

void TCopyAsCommand::Copy(TExportFormat format) {
    TExceptionRoute::Guard([&] {
        const QList<int> picked = FGrid.SelectedRows();
        // With no selection nothing is copied, and the clipboard stays untouched.
        if (!FDataSet.Active() || picked.isEmpty())
            return;
        const QByteArray copied = rowexport::copyRows(FDataSet, picked, format);
        // Cancelled: the clipboard keeps what it held.
        if (!copied.isEmpty())
            QGuiApplication::clipboard()->setText(QString::fromUtf8(copied));
    });
}
