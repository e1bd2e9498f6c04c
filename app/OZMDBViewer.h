#pragma once

#include "ui_OZMDBViewer.h"

#include <QPointer>
#include <QWidget>

class TDataSource;
class TDBFindBar;
class TExecSQLDlg;
class TMainStatusBar;
class THdbc;
class TODBCCatalog;
class TODBCDataSet;
class TOpenDBDlg;
class TCopyAsCommand;
class TExportCommand;
class TStructureCommand;

/// The main window: Connect and SQL buttons, the table list, the record navigator and the grid,
/// with the one ODBC connection, its catalog and the data set that feeds grid and navigator;
/// below the grid the find bar (when shown) and the status bar.
class TMainForm : public QWidget, private Ui::TMainForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    /// The Open DB dialog that Connect shows; created after the main window.
    void SetOpenDBDlg(TOpenDBDlg* dialog);
    /// The SQL window that the SQL button shows; created after the main window.
    void SetExecSQLDlg(TExecSQLDlg* dialog);

    /// The "Open Database Editable" choice of the last Open DB dialog accepted with OK.
    bool OpenEditable() const { return FOpenEditable; }

    /// The status bar below the grid, where commands on the open rows add their buttons.
    TMainStatusBar* StatusBar() const { return FStatusBar; }
    /// The find bar below the grid (Ctrl+F).
    TDBFindBar* FindBar() const { return FFindBar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// While a statement runs, asks before the program ends.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(QObject* sender);
    void FormDestroy(QObject* sender);
    void BtnOpenClick(QObject* sender);
    void CboTablesChange(QObject* sender);
    void BtnExecSQLClick(QObject* sender);
    /// The user typed in the list: as in a drop-down list, typing leaves no entry selected.
    void CboTablesEdited(QObject* sender);
    void FillTableList();
    /// Opens the viewer of the active row's value of `field` (a long or binary value).
    void DBGridValueView(int field);

    THdbc* db;
    TODBCCatalog* ODBCCatalog;
    TODBCDataSet* DSetMain;
    TDataSource* DSrcMain;

    QPointer<TOpenDBDlg> OpenDBDlg;
    QPointer<TExecSQLDlg> ExecSQLDlg;
    /// The structure of what the grid shows: F4 in the grid.
    TStructureCommand* FStructure;
    /// Export... (Ctrl+Shift+E) and the grid's Copy as commands, made with the grid.
    TExportCommand* FExport = nullptr;
    TCopyAsCommand* FCopyAs = nullptr;

    bool FOpenEditable = false;

    TDBFindBar* FFindBar;
    TMainStatusBar* FStatusBar;
};
