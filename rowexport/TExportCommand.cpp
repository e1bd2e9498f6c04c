/*
 * Asks for a target file and passes the grid's selection, the path and a format to
 * rowexport::exportToFile. The action triggers Execute, which runs Export inside the error route's
 * guard. The action follows the data set's open state, and Export checks that state again because
 * Execute can also be called directly.
 */
#include "TExportCommand.h"

#include "RowExport.h"
#include "TDBGrid.h"
#include "TExceptionRoute.h"
#include "TODBCDataSet.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QWidget>

TExportCommand::TExportCommand(TODBCDataSet& dataSet, TDBGrid& grid, QWidget* window)
    : QObject(window), FDataSet(dataSet), FGrid(grid), FWindow(window),
      FAction(new QAction(QStringLiteral("Export..."), this)) {
    FAction->setObjectName(QStringLiteral("ActExport"));
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    FAction->setShortcutContext(Qt::WindowShortcut);
    FAction->setToolTip(QStringLiteral("Write the rows shown, or the rows selected, to a file: "
                                       "CSV, tab-separated, SQL INSERT or JSON (Ctrl+Shift+E)"));
    // Sets the state at the start; the connection below covers only later changes.
    FAction->setEnabled(FDataSet.Active());
    connect(&FDataSet, &TDataSet::StateChanged, FAction,
            [this] { FAction->setEnabled(FDataSet.Active()); });
    connect(FAction, &QAction::triggered, this, &TExportCommand::Execute);
}

void TExportCommand::Execute() {
    TExceptionRoute::Guard([this] { Export(); });
}

void TExportCommand::Export() {
    if (!FDataSet.Active())
        return;
    // Taken before the dialog opens, so its caption and the export speak of the same rows. An
    // empty list means every row.
    const QList<int> picked = FGrid.SelectedRows();
    const QString what = picked.isEmpty() ? QStringLiteral("Export the Rows")
                         : picked.size() == 1
                             ? QStringLiteral("Export the Selected Row")
                             : QStringLiteral("Export the %1 Selected Rows").arg(picked.size());
    QString path;
    TExportFormat chosen = TExportFormat::efCsv;
    {
        // The dialog goes before the rows are written: the wait window is the one shown then.
        QFileDialog dialog(FWindow, what);
        dialog.setObjectName(QStringLiteral("ExportDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const QStringList filters = exportformat::fileFilters();
        dialog.setNameFilters(filters);
        const QString table =
            FDataSet.Table().isEmpty() ? QStringLiteral("result") : FDataSet.Table();
        dialog.selectFile(table + QStringLiteral(".csv"));
        // The name follows the filter chosen, its extension the format's.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
            // The filter's position is used as the enum value, so fileFilters must list the
            // formats in the order of TExportFormat.
            const auto format = static_cast<TExportFormat>(filters.indexOf(filter));
            dialog.setDefaultSuffix(exportformat::extensionOf(format));
        });
        dialog.setDefaultSuffix(exportformat::extensionOf(TExportFormat::efCsv));
        // Puts FDialog back on every way out of this block, the early return included, so that
        // Dialog() never hands out a destroyed dialog.
        const QScopedValueRollback<QFileDialog*> shown(FDialog, &dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().constFirst();
        // A filter not in the list gives -1, which is raised to 0, the first format.
        chosen = static_cast<TExportFormat>(
            std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    }
    // A cancelled export returns false, which is dropped here: it ends without a message, while a
    // failure is thrown to the guard in Execute.
    rowexport::exportToFile(FDataSet, picked, exportformat::formatOfFile(path, chosen), path);
}
