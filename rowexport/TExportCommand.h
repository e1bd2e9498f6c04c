#pragma once

#include "ExportFormats.h"

#include <QObject>

class QAction;
class QFileDialog;
class QWidget;
class TDBGrid;
class TODBCDataSet;

/// The Export command: asks for a file in a file dialog (the format by its filter or the name's
/// extension) and writes the rows the grid shows to it (rowexport::exportToFile): the rows
/// selected with the row indicator where there are any, otherwise every row of the table as
/// sorted and filtered, or of the SQL result. Its action ("Export...", Ctrl+Shift+E in the
/// window) is enabled while the data set is open.
class TExportCommand : public QObject {
    Q_OBJECT
public:
    /// `window` owns the command and is the dialog's parent.
    TExportCommand(TODBCDataSet& dataSet, TDBGrid& grid, QWidget* window);

    QAction* Action() const { return FAction; }
    /// Asks for the file, then exports; a failure goes to the error route.
    void Execute();
    /// The file dialog while it shows; null otherwise.
    QFileDialog* Dialog() const { return FDialog; }

private:
    void Export();

    TODBCDataSet& FDataSet;
    TDBGrid& FGrid;
    QWidget* FWindow;
    QAction* FAction;
    QFileDialog* FDialog = nullptr;
};
