#include "OZMDBViewerExecSQL.h"

TExecSQLDlg::TExecSQLDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ExecSQLDlg"));
    setWindowTitle(QStringLiteral("Exec SQL"));
    resize(585, 346);
}
