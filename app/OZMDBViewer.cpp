#include "OZMDBViewer.h"

#include "ConnectionProperties.h"
#include "ErrorBox.h"
#include "FileVersion.h"
#include "LongCall.h"
#include "OZMDBViewerExecSQL.h"
#include "OZMDBViewerOpenDlg.h"
#include "OZMDBViewerValueView.h"
#include "ServerSettings.h"
#include "TButtonGlyph.h"
#include "TCopyAsCommand.h"
#include "TDBFindBar.h"
#include "TDataSource.h"
#include "TExceptionRoute.h"
#include "TExportCommand.h"
#include "THdbc.h"
#include "THourGlass.h"
#include "TMainStatusBar.h"
#include "TODBCCatalog.h"
#include "TODBCDataSet.h"
#include "TRightAnchor.h"
#include "TStructureCommand.h"
#include "TUndoButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QToolButton>

#include <cstdlib>
#include <memory>

namespace {

// The window is designed at an outer size of 640x480, and at least 320x240. Its sizeable border
// and caption take 8 pixels of the width and 34 of the height, so the form (OZMDBViewer.ui)
// holds the client sizes: 632x446, and 312x206 as its minimum. The frame is the window manager's.
constexpr QSize DesignOuterSize(640, 480);
constexpr QSize DesignClientSize(632, 446);

/// A status bar button that shows and triggers `action`, enabled as it is; a click leaves the
/// keyboard where it was, Tab reaches it.
QToolButton* commandButton(QAction* action, const char* name) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    // A tool button shows the action's icon text, which drops a trailing ellipsis: "Export..."
    // says that a dialog comes first.
    action->setIconText(action->text());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent), db(new THdbc(this)), ODBCCatalog(new TODBCCatalog(this)),
      DSetMain(new TODBCDataSet(this)), DSrcMain(new TDataSource(this)),
      FStructure(new TStructureCommand(*DSetMain, this)) {
    setupUi(this);
    resize(DesignClientSize);

    db->setObjectName(QStringLiteral("db"));
    ODBCCatalog->setObjectName(QStringLiteral("ODBCCatalog"));
    ODBCCatalog->SethDbc(db);
    DSetMain->setObjectName(QStringLiteral("DSetMain"));
    DSetMain->SethDbc(db);
    DSrcMain->setObjectName(QStringLiteral("DSrcMain"));
    DSrcMain->SetDataSet(DSetMain);

    BtnOpen->setIcon(TButtonGlyph(QStringLiteral(":/glyphs/tick.xpm")).Icon());
    BtnExecSQL->setIcon(TButtonGlyph(QStringLiteral(":/glyphs/circlearrows.xpm")).Icon());
    Navigator->SetDataSource(DSrcMain);
    Navigator->SetConfirmDelete(true);
    new TRightAnchor(Navigator, DesignClientSize.width());
    DBGrid->SetDataSource(DSrcMain);
    FFindBar = new TDBFindBar(DBGrid, this);
    FFindBar->setObjectName(QStringLiteral("FindBar"));
    FStatusBar = new TMainStatusBar(DSetMain, DSrcMain, this);
    auto* undo = new TUndoButton(FStatusBar);
    undo->setObjectName(QStringLiteral("BtnUndo"));
    undo->SetDataSource(DSrcMain);
    FStatusBar->AddButton(undo);
    FStatusBar->AddButton(commandButton(FStructure->Action(), "BtnStructure"));
    FExport = new TExportCommand(*DSetMain, *DBGrid, this);
    addAction(FExport->Action());
    FStatusBar->AddButton(commandButton(FExport->Action(), "BtnExport"));
    FCopyAs = new TCopyAsCommand(*DSetMain, *DBGrid, this);
    ClientLayout->addWidget(FFindBar);
    ClientLayout->addWidget(FStatusBar);
    setTabOrder(DBGrid, undo);
    connect(DBGrid, &TDBGrid::ValueViewRequested, this,
            [this](int field) { TExceptionRoute::Guard([&] { DBGridValueView(field); }); });
    DBGrid->addAction(FStructure->Action());
    connectHandler(BtnOpen, &QPushButton::clicked, this, &TMainForm::BtnOpenClick);
    connectHandler(BtnExecSQL, &QPushButton::clicked, this, &TMainForm::BtnExecSQLClick);
    // Only the user's pick or edit changes the table: filling the list at Connect opens nothing.
    connectHandler(CboTables, &QComboBox::activated, this, &TMainForm::CboTablesChange);
    connectHandler(CboTables->lineEdit(), &QLineEdit::textEdited, this,
                   &TMainForm::CboTablesEdited);

    // Centred on the screen by the outer size, as the window manager will frame it.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - DesignOuterSize.width()) / 2,
             area.y() + (area.height() - DesignOuterSize.height()) / 2);
    }

    TExceptionRoute::Guard([this] { FormCreate(this); });
}

TMainForm::~TMainForm() {
    // Before the components go with the window.
    TExceptionRoute::Guard([this] { FormDestroy(this); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const odbc::TWaiter* waiter = odbc::waiter();
    if (!waiter || !waiter->Busy()) {
        QWidget::closeEvent(event);
        return;
    }
    const auto answer = QMessageBox::question(
        this, windowTitle(),
        QStringLiteral("A statement is still running. Quit anyway? The statement is cut off."));
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // The statement runs inside a driver that nothing may be released under: the program ends
    // at once, and the database ends the session with it.
    std::quick_exit(0);
}

void TMainForm::SetOpenDBDlg(TOpenDBDlg* dialog) {
    OpenDBDlg = dialog;
}

void TMainForm::SetExecSQLDlg(TExecSQLDlg* dialog) {
    ExecSQLDlg = dialog;
    ExecSQLDlg->FollowTablesOf(DSetMain);
}

void TMainForm::FormCreate(QObject* sender) {
    Q_UNUSED(sender);
    FOpenEditable = false;
    setWindowTitle(QStringLiteral("Database Viewer - v") +
                   FileVersionString(QCoreApplication::applicationFilePath()));
}

void TMainForm::FormDestroy(QObject* sender) {
    Q_UNUSED(sender);
    if (db->Connected())
        db->Disconnect();
}

void TMainForm::BtnOpenClick(QObject* sender) {
    Q_UNUSED(sender);
    LoadServerSettings(*OpenDBDlg);
    if (OpenDBDlg->ShowModal() != TOpenDBDlg::mrOk)
        return;
    // From here on a failure leaves what was done so far: the old connection is closed, and
    // the editable choice and the connection settings are already the new ones.
    if (db->Connected())
        db->Disconnect();
    FOpenEditable = OpenDBDlg->ChkOpenEditable->isChecked();
    FStatusBar->SetOpenEditable(FOpenEditable);
    db->SetUserName(OpenDBDlg->EdtUsername->text());
    db->SetPassword(OpenDBDlg->EdtPassword->text());
    setConnectionProperties(*db, OpenDBDlg->DBFrm->ConnectionDetails());
    db->Connect();
    if (!db->Connected()) {
        ShowErrorBox(QStringLiteral("Error connecting to the database"));
        return;
    }
    FillTableList();
}

void TMainForm::CboTablesEdited(QObject* sender) {
    QLineEdit* edit = CboTables->lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    {
        const QSignalBlocker blocker(CboTables);
        CboTables->setCurrentIndex(-1);
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    CboTablesChange(sender);
}

void TMainForm::CboTablesChange(QObject* sender) {
    Q_UNUSED(sender);
    const THourGlass hourGlass;
    DSetMain->Close();
    const int index = CboTables->currentIndex();
    if (index < 0)
        return;
    DSetMain->SetTable(CboTables->itemText(index));
    DSetMain->SetEditable(FOpenEditable);
    DSetMain->Open();
}

void TMainForm::BtnExecSQLClick(QObject* sender) {
    Q_UNUSED(sender);
    ExecSQLDlg->ShowForDataSet(DSetMain, FOpenEditable);
}

void TMainForm::FillTableList() {
    // Read again on this connection; a failed listing keeps the list as it was.
    ODBCCatalog->MarkTablesStale();
    const QStringList names = ODBCCatalog->TableNames();
    {
        // Filling is no choice of the user's: no table opens for it.
        const QSignalBlocker blocker(CboTables);
        CboTables->clear();
        CboTables->addItems(names);
        CboTables->setCurrentIndex(-1);
        CboTables->setEditText(QString());
    }
    CboTables->setEnabled(true);
    if (ExecSQLDlg)
        ExecSQLDlg->SetTableNames(names, *db);
    ODBCCatalog->FreeStatement();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Connect is the default button: Enter that the focused control left unused presses it.
    // Focused buttons press themselves (autoDefault), as a dialog's would.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && BtnOpen->isVisible() &&
        BtnOpen->isEnabled()) {
        BtnOpen->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::DBGridValueView(int field) {
    if (!DSetMain->Active())
        return;
    // Its own window, which goes when closed; the value is read before it shows.
    auto viewer = std::make_unique<TValueViewDlg>(this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->ShowValue(*DSetMain, field);
    viewer.release()->show();
}
