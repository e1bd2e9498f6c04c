#include "OZMDBViewerOpenDlg.h"

TOpenDBDlg::TOpenDBDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OpenDBDlg"));
    setWindowTitle(QStringLiteral("Open DB"));
    resize(305, 396);
}
