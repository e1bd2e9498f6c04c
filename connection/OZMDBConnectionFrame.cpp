/*
 * Moves a set of connection details into the controls and back, and shows the panel that fits the
 * two radio groups. Choosing a radio button or setting a record leads to UpdateControls, which
 * picks the panel, refreshes the hints and emits OnChange; typing in one of the three edits only
 * emits OnChange. The user name and password have no control here and travel in two fields.
 */
#include "OZMDBConnectionFrame.h"

#include "TExceptionRoute.h"

#include <QFileDialog>
#include <QStyle>

TOZMDBConnectionFrame::TOZMDBConnectionFrame(QWidget* parent) : QFrame(parent) {
    setupUi(this);
    ODBCAdmin.SetDataSourceType(TDataSourceType::dsSystem);
    BtnOpenSrcDatabase->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    // Connected after setupUi, so the values the form itself sets do not run these handlers.
    connect(RGrpDatabase, &TRadioGroup::Click, this, [this] { UpdateControls(RGrpDatabase); });
    connect(RGrpDatasource, &TRadioGroup::Click, this, [this] { UpdateControls(RGrpDatasource); });
    for (QLineEdit* edit : Edits())
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { PropertiesChange(edit); });
    connectHandler(BtnOpenSrcDatabase, &QToolButton::clicked, this,
                   &TOZMDBConnectionFrame::BtnOpenSrcDatabaseClick);
}

QList<QLineEdit*> TOZMDBConnectionFrame::Edits() const {
    return {EdtSQLSRVServer, EdtSQLSRVDatabase, EdtAccessDatabase};
}

TOZMDBConnectionDetails TOZMDBConnectionFrame::ConnectionDetails() const {
    TOZMDBConnectionDetails details;
    // Item 1 is Access; any other index, -1 for no selection included, reads as SQL Server.
    details.Database = RGrpDatabase->ItemIndex() == 1 ? dkAccess : dkSQLServer;
    details.SQLSRVServer = EdtSQLSRVServer->text();
    details.SQLSRVDatabase = EdtSQLSRVDatabase->text();
    details.AccessDatabase = EdtAccessDatabase->text();
    details.ConnectionMethod = TConnectionMethod(RGrpDatasource->ItemIndex());
    details.ODBCDatasource = CboODBCDatasource->currentText();
    details.DatabaseUsername = FDatabaseUsername;
    details.DatabasePassword = FDatabasePassword;
    return details;
}

void TOZMDBConnectionFrame::SetConnectionDetails(TOZMDBConnectionDetails value) {
    // Each index change below runs UpdateControls at once, with the fields applied so far.
    RGrpDatabase->SetItemIndex(value.Database == dkAccess ? 1 : 0);
    EdtAccessDatabase->setText(value.AccessDatabase);
    EdtAccessDatabase->setToolTip(value.AccessDatabase);
    EdtSQLSRVServer->setText(value.SQLSRVServer);
    EdtSQLSRVDatabase->setText(value.SQLSRVDatabase);
    // The group limits the number to its items, so ConnectionDetails() can return another one than
    // was set: with two items 3 becomes 1 and -5 becomes -1. Selecting the data source lists the
    // names at once; if that throws, the name, user name and password below keep their old values.
    RGrpDatasource->SetItemIndex(value.ConnectionMethod);
    CboODBCDatasource->setEditText(value.ODBCDatasource);
    FDatabaseUsername = value.DatabaseUsername;
    FDatabasePassword = value.DatabasePassword;
    // An index equal to the current one emits no Click, so this call is what brings the panels and
    // hints in line with the record in that case. It also gives the data source name just set its
    // hint.
    UpdateControls(this);
}

void TOZMDBConnectionFrame::UpdateControls(QObject* /*Sender*/) {
    SQLSRVPanel->hide();
    AccessPanel->hide();
    ODBCPanel->hide();
    switch (RGrpDatasource->ItemIndex()) {
    case cmBuildConnectionString:
        if (RGrpDatabase->ItemIndex() == 0)
            SQLSRVPanel->show();
        else if (RGrpDatabase->ItemIndex() == 1)
            AccessPanel->show();
        break;
    case cmODBCDatasource: {
        ODBCPanel->show();
        ODBCAdmin.MarkStale();
        // Fetched before the box is cleared, so a listing that throws leaves the old items in
        // place.
        const QStringList dataSources = ODBCAdmin.DataSources();
        // A name typed or stored that is not listed stays in the text.
        const QString text = CboODBCDatasource->currentText();
        // Clearing empties the edit text, and the first item added to an empty box becomes the
        // current one, so the saved text has to be put back last.
        CboODBCDatasource->clear();
        CboODBCDatasource->addItems(dataSources);
        CboODBCDatasource->setEditText(text);
        break;
    }
    default:
        break;
    }
    UpdateHints();
    // Emitted even when no value differs, so one SetConnectionDetails can raise OnChange several
    // times.
    PropertiesChange(this);
}

void TOZMDBConnectionFrame::UpdateHints() {
    for (QLineEdit* edit : Edits())
        edit->setToolTip(edit->text());
    CboODBCDatasource->setToolTip(CboODBCDatasource->currentText());
}

void TOZMDBConnectionFrame::PropertiesChange(QObject* /*Sender*/) {
    Q_EMIT OnChange(this);
}

void TOZMDBConnectionFrame::BtnOpenSrcDatabaseClick(QObject* /*Sender*/) {
    QFileDialog dialog(this);
    // Qt reads the patterns from the last parentheses; hiding them leaves the captions as shown.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QStringLiteral("Access Database (*.mdb,*.mde) (*.mdb *.mde)"),
                           QStringLiteral("All Files (*.*) (*)")});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist, as with the system's open dialog.
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets this one: "stock" comes back as "stock.mdb".
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    dialog.selectFile(EdtAccessDatabase->text());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    EdtAccessDatabase->setText(path);
    // Set by hand, because a text change leads only to PropertiesChange, which leaves the hints
    // alone.
    EdtAccessDatabase->setToolTip(path);
}
