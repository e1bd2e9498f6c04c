#pragma once

#include "ExportFormats.h"

#include <QList>
#include <QObject>

class QAction;
class TDBGrid;
class TODBCDataSet;

/// The grid's commands "Copy as CSV", "Copy as SQL INSERT" and "Copy as JSON": the rows selected
/// with the row indicator go to the clipboard as text in that format, their long values read
/// in full (rowexport::copyRows).
class TCopyAsCommand : public QObject {
    Q_OBJECT
public:
    /// Adds the commands to the grid's rows menu; `owner` owns them.
    TCopyAsCommand(TODBCDataSet& dataSet, TDBGrid& grid, QObject* owner);

    const QList<QAction*>& Actions() const { return FActions; }
    /// Copies the selected rows in `format`; a failure goes to the error route.
    void Copy(TExportFormat format);

private:
    TODBCDataSet& FDataSet;
    TDBGrid& FGrid;
    QList<QAction*> FActions;
};
