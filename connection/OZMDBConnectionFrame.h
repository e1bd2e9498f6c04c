#pragma once

#include "ConnectionDetails.h"
#include "TODBCAdministrator.h"
#include "ui_OZMDBConnectionFrame.h"

#include <QFrame>
#include <QString>

/// Edits one TOZMDBConnectionDetails: the kind of database, how to connect, and the server,
/// database, file or data source name that goes with the choice. The user name and password
/// pass through unseen, so a record written and read back keeps them.
class TOZMDBConnectionFrame : public QFrame, public Ui::TOZMDBConnectionFrame {
    Q_OBJECT
public:
    explicit TOZMDBConnectionFrame(QWidget* parent = nullptr);

    TOZMDBConnectionDetails ConnectionDetails() const;
    /// Shows a record in the controls. It works on its own copy, since the handlers that run
    /// meanwhile may change the caller's record.
    void SetConnectionDetails(TOZMDBConnectionDetails value);

    /// Lists the system data sources only.
    TODBCAdministrator ODBCAdmin;

public Q_SLOTS:
    /// Shows the panel that the two radio groups select; with "ODBC Datasource" it lists the
    /// system data sources afresh.
    void UpdateControls(QObject* sender);
    void PropertiesChange(QObject* sender);
    /// Browses for an Access database file.
    void BtnOpenSrcDatabaseClick(QObject* sender);

Q_SIGNALS:
    /// Some detail changed; the sender is the frame.
    void OnChange(QObject* sender);

private:
    /// The three edits, in creation order.
    QList<QLineEdit*> Edits() const;
    void UpdateHints();

    QString FDatabaseUsername;
    QString FDatabasePassword;
};
