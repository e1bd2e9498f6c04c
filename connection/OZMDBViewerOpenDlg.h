#pragma once

#include <QDialog>

/// The Open DB dialog: connection details, user name, password and the editable choice.
class TOpenDBDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOpenDBDlg(QWidget* parent = nullptr);
};
