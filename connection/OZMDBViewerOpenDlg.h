#pragma once

#include "OZMDBConnectionFrame.h"
#include "ui_OZMDBViewerOpenDlg.h"

#include <QDialog>

/// The Open DB dialog: connection details, user name, password and the editable choice. It
/// checks nothing; its owner fills it before showing it and reads it after OK.
class TOpenDBDlg : public QDialog, public Ui::TOpenDBDlg {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TOpenDBDlg(QWidget* parent = nullptr);

    /// Shows the dialog modally: mrOk after OK; mrCancel after Cancel, Esc or closing.
    int ShowModal();
};
