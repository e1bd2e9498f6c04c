#pragma once

#include "TSQLHistory.h"
#include "ui_OZMDBViewerExecSQL.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCloseEvent;
class QFileDialog;
class THdbc;
class TODBCDataSet;
class TSQLFindBar;

/// The SQL window: statements typed or loaded from a file, executed or opened on the main
/// window's data set, whole or the one under the cursor, and recalled from those sent this
/// session. Created hidden at start-up; closing it only hides it.
class TExecSQLDlg : public QWidget, public Ui::TExecSQLDlg {
    Q_OBJECT
public:
    explicit TExecSQLDlg(QWidget* parent = nullptr);

    /// Hands over the data set that statements run on and whether they open editable. A hidden
    /// window is shown and activated (centred over its owner the first time); a visible one
    /// keeps its text, place and stacking.
    void ShowForDataSet(TODBCDataSet* dataSet, bool editable);
    /// The tables of the connection just made, which the memo completes as they are typed,
    /// quoted as the connection's driver reads names.
    void SetTableNames(const QStringList& names, THdbc& connection);
    /// The data set that the main window opens tables on: the memo completes the columns of
    /// each table it opens.
    void FollowTablesOf(TODBCDataSet* dataSet);

    TODBCDataSet* ExecDataSet() const;
    bool ExecEditable() const { return FExecEditable; }
    /// The memo's whole text, its lines joined by CR LF.
    QString MemoText() const;
    const TSQLHistory& History() const { return FHistory; }

    QFileDialog* OpenDialogSQL;
    TSQLFindBar* FindBar;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using TRun = std::function<void(TODBCDataSet&)>;

    void BtnExecSQLClick(QObject* sender);
    void BtnOpenSQLClick(QObject* sender);
    void BtnLoadSQLFromFileClick(QObject* sender);
    void FormClose(QObject* sender);
    void SQLMemoExecStatement(QObject* sender);
    void SQLMemoOpenStatement(QObject* sender);
    void SQLMemoOlderStatement(QObject* sender);
    void SQLMemoNewerStatement(QObject* sender);
    void CboHistoryChoose(QObject* sender);
    /// Sends `text` as it is: after asking where it changes every row of a table, the
    /// data set closed, given the text and the editable flag, and `run` on it, with the
    /// hourglass shown throughout. What is sent goes into the history.
    void RunStatement(const QString& text, const TRun& run);
    /// Sends the memo's selection, or the statement the cursor stands in, marked meanwhile.
    void RunCurrentStatement(const TRun& run);
    /// Asks whether to change every row of the tables of the UPDATE and DELETE statements
    /// without a WHERE in `text`, where it holds any; false when the answer is Cancel.
    bool ConfirmWholeTableChanges(const QString& text);
    /// Puts a statement of the history into the memo, the cursor at its end.
    void Recall(const QString& statement);
    void ShowHistory();
    void CentreOverOwner();

    QPointer<TODBCDataSet> FExecDataSet;
    bool FExecEditable = false;
    bool FPlaced = false;
    TSQLHistory FHistory;
};
