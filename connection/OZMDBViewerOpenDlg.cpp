#include "OZMDBViewerOpenDlg.h"

#include <QSignalBlocker>
#include <QStyle>

TOpenDBDlg::TOpenDBDlg(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    BtnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This dialog's own design values for the embedded frame; like any design value they are
    // set without running the frame's handlers.
    {
        const QSignalBlocker designTime(DBFrm->RGrpDatabase);
        DBFrm->RGrpDatabase->SetItemIndex(1);
    }
    DBFrm->ODBCPanel->hide();
}

int TOpenDBDlg::ShowModal() {
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}
