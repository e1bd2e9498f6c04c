#pragma once

#include <QWidget>

/// The SQL window: statements typed or loaded from a file, executed or opened on the main
/// window's data set. Created hidden at start-up; closing it only hides it.
class TExecSQLDlg : public QWidget {
    Q_OBJECT
public:
    explicit TExecSQLDlg(QWidget* parent = nullptr);
};
