#pragma once

#include <QObject>

/// The Open DB dialog: modal results, the password edit, tab order, accessible names, and what
/// survives from one showing to the next.
class TestOpenDBDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void designValues();
    void modalResult_data();
    void modalResult();
    void passwordShowsAsterisksOnly();
    void tabOrder();
    void foundByVisibleText_data();
    void foundByVisibleText();
    void editableChoiceOutlivesNextConnect();
};
