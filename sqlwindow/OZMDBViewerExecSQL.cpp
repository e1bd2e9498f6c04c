#include "OZMDBViewerExecSQL.h"

#include "SQLFile.h"
#include "SQLStatements.h"
#include "TExceptionRoute.h"
#include "THdbc.h"
#include "THourGlass.h"
#include "TODBCDataSet.h"
#include "TSQLCompletion.h"
#include "TSQLFindBar.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The window is designed at an outer size of 585x346; the form holds the client size.
constexpr QSize DesignOuterSize(585, 346);
// The history's list shows this much of each statement, on one line.
constexpr int HistoryListWidth = 360;

/// Lets the memo's mark of the text being sent fade, however sending ends.
class TMarkFade {
public:
    explicit TMarkFade(TSQLMemo& memo) : FMemo(memo) {}
    ~TMarkFade() { FMemo.FadeMark(); }
    TMarkFade(const TMarkFade&) = delete;
    TMarkFade& operator=(const TMarkFade&) = delete;

private:
    TSQLMemo& FMemo;
};

TUnquotedCase unquotedCase(SQLUSMALLINT identifierCase) {
    switch (identifierCase) {
    case SQL_IC_UPPER:
        return TUnquotedCase::ucUpper;
    case SQL_IC_LOWER:
        return TUnquotedCase::ucLower;
    default:
        return TUnquotedCase::ucKept;
    }
}

} // namespace

TExecSQLDlg::TExecSQLDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    FindBar = new TSQLFindBar(SQLMemo, this);
    ClientLayout->addWidget(FindBar);
    CboHistory->view()->setMinimumWidth(HistoryListWidth);
    // The tab order begins with the memo, and so does the window: its first showing puts the
    // focus there (the focus chain of the form would start at the buttons above it).
    SQLMemo->setFocus();

    OpenDialogSQL = new QFileDialog(this);
    OpenDialogSQL->setObjectName(QStringLiteral("OpenDialogSQL"));
    OpenDialogSQL->setWindowTitle(QStringLiteral("Load SQL File"));
    // Qt reads the patterns from the last parentheses; hiding them leaves the captions as shown.
    OpenDialogSQL->setOptions(QFileDialog::DontUseNativeDialog |
                              QFileDialog::HideNameFilterDetails);
    OpenDialogSQL->setNameFilters(
        {QStringLiteral("SQL Files (*.sql) (*.sql)"), QStringLiteral("All Files (*.*) (*)")});
    OpenDialogSQL->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: loading it says that it cannot be opened.
    OpenDialogSQL->setFileMode(QFileDialog::AnyFile);
    OpenDialogSQL->setDefaultSuffix(QStringLiteral("SQL"));
    OpenDialogSQL->setSizeGripEnabled(true);

    connectHandler(BtnExecSQL, &QPushButton::clicked, this, &TExecSQLDlg::BtnExecSQLClick);
    connectHandler(BtnOpenSQL, &QPushButton::clicked, this, &TExecSQLDlg::BtnOpenSQLClick);
    connectHandler(BtnLoadSQLFromFile, &QPushButton::clicked, this,
                   &TExecSQLDlg::BtnLoadSQLFromFileClick);
    connectHandler(SQLMemo, &TSQLMemo::ExecStatementRequested, this,
                   &TExecSQLDlg::SQLMemoExecStatement);
    connectHandler(SQLMemo, &TSQLMemo::OpenStatementRequested, this,
                   &TExecSQLDlg::SQLMemoOpenStatement);
    connectHandler(SQLMemo, &TSQLMemo::OlderStatementRequested, this,
                   &TExecSQLDlg::SQLMemoOlderStatement);
    connectHandler(SQLMemo, &TSQLMemo::NewerStatementRequested, this,
                   &TExecSQLDlg::SQLMemoNewerStatement);
    connect(SQLMemo, &TSQLMemo::FindRequested, FindBar, [this] { FindBar->Open(false); });
    connect(SQLMemo, &TSQLMemo::ReplaceRequested, FindBar, [this] { FindBar->Open(true); });
    connect(SQLMemo, &TSQLMemo::FindNextRequested, FindBar, [this] { FindBar->FindAgain(true); });
    connect(SQLMemo, &TSQLMemo::FindPreviousRequested, FindBar,
            [this] { FindBar->FindAgain(false); });
    connectHandler(CboHistory, &QComboBox::activated, this, &TExecSQLDlg::CboHistoryChoose);
}

void TExecSQLDlg::ShowForDataSet(TODBCDataSet* dataSet, bool editable) {
    FExecDataSet = dataSet;
    FExecEditable = editable;
    if (isVisible())
        return;
    if (!FPlaced) {
        CentreOverOwner();
        FPlaced = true;
    }
    show();
    raise();
    activateWindow();
}

void TExecSQLDlg::SetTableNames(const QStringList& names, THdbc& connection) {
    const TDriverProfile& profile = connection.Profile();
    const TNameQuoting quoting{profile.IdentifierQuote, unquotedCase(profile.IdentifierCase)};
    SQLMemo->Completion().SetTables(names, quoting);
}

void TExecSQLDlg::FollowTablesOf(TODBCDataSet* dataSet) {
    connect(dataSet, &TDataSet::LayoutChanged, this, [this, dataSet] {
        if (dataSet->Active() && !dataSet->Table().isEmpty())
            SQLMemo->Completion().SetColumns(dataSet->Table(), dataSet->FieldNames());
    });
}

TODBCDataSet* TExecSQLDlg::ExecDataSet() const {
    return FExecDataSet;
}

void TExecSQLDlg::CentreOverOwner() {
    // By the outer size, as the window manager will frame it; afterwards the user's place holds.
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QPoint centre = owner->frameGeometry().center();
    move(centre.x() - DesignOuterSize.width() / 2, centre.y() - DesignOuterSize.height() / 2);
}

QString TExecSQLDlg::MemoText() const {
    return SQLMemo->MemoText();
}

bool TExecSQLDlg::ConfirmWholeTableChanges(const QString& text) {
    QStringList tables;
    for (const TTextRange& statement : sqlStatements(text)) {
        const QString table =
            tableChangedWhole(QStringView(text).sliced(statement.Start, statement.Length()));
        if (!table.isEmpty() && !tables.contains(table))
            tables << table;
    }
    if (tables.isEmpty())
        return true;
    // One question for a whole script, however many such statements it holds.
    const auto answer = QMessageBox::question(
        this, windowTitle(),
        QStringLiteral("Change every row of %1?").arg(tables.join(QLatin1String(", "))),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Ok;
}

void TExecSQLDlg::RunStatement(const QString& text, const TRun& run) {
    if (!FExecDataSet || !ConfirmWholeTableChanges(text))
        return;
    if (!text.trimmed().isEmpty()) {
        FHistory.Add(text);
        ShowHistory();
    }
    const THourGlass hourGlass;
    // A row being edited in the grid is dropped, not posted.
    FExecDataSet->Close();
    FExecDataSet->SetSQL(text);
    FExecDataSet->SetEditable(FExecEditable);
    run(*FExecDataSet);
}

void TExecSQLDlg::RunCurrentStatement(const TRun& run) {
    const TTextRange statement = SQLMemo->CurrentStatement();
    SQLMemo->Mark(statement);
    const TMarkFade fade(*SQLMemo);
    RunStatement(SQLMemo->MemoText(statement), run);
}

void TExecSQLDlg::BtnExecSQLClick(QObject* sender) {
    Q_UNUSED(sender);
    RunStatement(MemoText(), [](TODBCDataSet& dataSet) { dataSet.ExecSQL(); });
}

void TExecSQLDlg::BtnOpenSQLClick(QObject* sender) {
    Q_UNUSED(sender);
    RunStatement(MemoText(), [](TODBCDataSet& dataSet) { dataSet.Open(); });
}

void TExecSQLDlg::SQLMemoExecStatement(QObject* sender) {
    Q_UNUSED(sender);
    RunCurrentStatement([](TODBCDataSet& dataSet) { dataSet.ExecSQL(); });
}

void TExecSQLDlg::SQLMemoOpenStatement(QObject* sender) {
    Q_UNUSED(sender);
    RunCurrentStatement([](TODBCDataSet& dataSet) { dataSet.Open(); });
}

void TExecSQLDlg::ShowHistory() {
    const QSignalBlocker blocker(CboHistory);
    CboHistory->clear();
    for (const QString& statement : FHistory.Entries()) {
        QString line = statement;
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        CboHistory->addItem(line.simplified());
        CboHistory->setItemData(CboHistory->count() - 1, statement, Qt::ToolTipRole);
    }
    CboHistory->setCurrentIndex(-1);
}

void TExecSQLDlg::Recall(const QString& statement) {
    SQLMemo->ReplaceText(statement);
    SQLMemo->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
}

void TExecSQLDlg::SQLMemoOlderStatement(QObject* sender) {
    Q_UNUSED(sender);
    if (const std::optional<QString> statement = FHistory.Older(MemoText()))
        Recall(*statement);
}

void TExecSQLDlg::SQLMemoNewerStatement(QObject* sender) {
    Q_UNUSED(sender);
    if (const std::optional<QString> statement = FHistory.Newer())
        Recall(*statement);
}

void TExecSQLDlg::CboHistoryChoose(QObject* sender) {
    Q_UNUSED(sender);
    const int index = CboHistory->currentIndex();
    if (index >= 0)
        Recall(FHistory.StepTo(index, MemoText()));
    const QSignalBlocker blocker(CboHistory);
    CboHistory->setCurrentIndex(-1);
    SQLMemo->setFocus();
}

void TExecSQLDlg::BtnLoadSQLFromFileClick(QObject* sender) {
    Q_UNUSED(sender);
    // The dialog is kept: each use offers the name chosen last, in its folder.
    if (OpenDialogSQL->exec() != QDialog::Accepted || OpenDialogSQL->selectedFiles().isEmpty())
        return;
    const QString path = resolveSqlFile(OpenDialogSQL->selectedFiles().constFirst());
    OpenDialogSQL->selectFile(path);
    // Read whole before the memo changes: a failure leaves the old text.
    SQLMemo->ReplaceText(readSqlFile(path));
}

void TExecSQLDlg::FormClose(QObject* sender) {
    Q_UNUSED(sender);
    // Closing only hides: text, place and data set stay for the next showing.
}

void TExecSQLDlg::closeEvent(QCloseEvent* event) {
    FormClose(this);
    // Accepted, a window that nobody deletes on close is hidden.
    event->accept();
}
