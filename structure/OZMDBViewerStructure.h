#pragma once

#include "TTableStructure.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class TStructureTable;

/// The structure window: what the catalog tells of a table (its columns in order with their
/// place in the key, its indexes, its foreign keys both ways), or the columns of a typed
/// statement's result as the driver describes them. What a driver does not offer or answer is
/// said in place of it. Read-only; each table copies its selection with Ctrl+C.
class TStructureDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStructureDlg(QWidget* parent = nullptr);

    /// Shows the structure of a table; once a window.
    void ShowTable(const TTableStructure& structure);
    /// Shows the columns of a result; once a window.
    void ShowResult(const std::vector<TColumnStructure>& columns);

    // The controls, public as a form's are, named by their kind.
    QTabWidget* Pages;
    TStructureTable* TblColumns;
    QLabel* LblColumnsNote;
    TStructureTable* TblIndexes;
    QLabel* LblIndexesNote;
    QLabel* LblReferences;
    TStructureTable* TblReferences;
    QLabel* LblReferencedBy;
    TStructureTable* TblReferencedBy;
    QLabel* LblForeignKeysNote;
    QPushButton* BtnClose;
};
