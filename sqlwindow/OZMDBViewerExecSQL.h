#pragma once

#include "ui_OZMDBViewerExecSQL.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCloseEvent;
class QFileDialog;
class TODBCDataSet;

/// The SQL window: statements typed or loaded from a file, executed or opened on the main
/// window's data set. Created hidden at start-up; closing it only hides it.
class TExecSQLDlg : public QWidget, public Ui::TExecSQLDlg {
    Q_OBJECT
public:
    explicit TExecSQLDlg(QWidget* parent = nullptr);

    /// Hands over the data set that statements run on and whether they open editable. A hidden
    /// window is shown and activated (centred over its owner the first time); a visible one
    /// keeps its text, place and stacking.
    void ShowForDataSet(TODBCDataSet* dataSet, bool editable);

    TODBCDataSet* ExecDataSet() const;
    bool ExecEditable() const { return FExecEditable; }
    /// The memo's whole text, its lines joined by CR LF.
    QString MemoText() const;

    QFileDialog* OpenDialogSQL;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BtnExecSQLClick(QObject* sender);
    void BtnOpenSQLClick(QObject* sender);
    void BtnLoadSQLFromFileClick(QObject* sender);
    void FormClose(QObject* sender);
    /// Closes the data set, gives it the memo's text and the editable flag, and runs `run` on
    /// it, with the hourglass shown throughout.
    void RunStatement(const std::function<void(TODBCDataSet&)>& run);
    void CentreOverOwner();

    QPointer<TODBCDataSet> FExecDataSet;
    bool FExecEditable = false;
    bool FPlaced = false;
};
