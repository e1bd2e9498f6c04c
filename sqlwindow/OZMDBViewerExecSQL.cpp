#include "OZMDBViewerExecSQL.h"

#include "SQLFile.h"
#include "TExceptionRoute.h"
#include "THdbc.h"
#include "THourGlass.h"
#include "TODBCDataSet.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The window is designed at an outer size of 585x346; the form holds the client size.
constexpr QSize DesignOuterSize(585, 346);

} // namespace

TExecSQLDlg::TExecSQLDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    // "Courier New" where it is installed, another fixed-pitch font where it is not.
    QFont memoFont = SQLMemo->font();
    memoFont.setStyleHint(QFont::TypeWriter);
    memoFont.setFixedPitch(true);
    SQLMemo->setFont(memoFont);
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
    QString text;
    const QTextDocument* document = SQLMemo->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QLatin1String("\r\n");
        // The block's own text: toPlainText would turn no-break spaces into blanks.
        text += block.text();
    }
    // A line break typed with Shift+Enter stays inside its block.
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void TExecSQLDlg::RunStatement(const std::function<void(TODBCDataSet&)>& run) {
    if (!FExecDataSet)
        return;
    const THourGlass hourGlass;
    // A row being edited in the grid is dropped, not posted.
    FExecDataSet->Close();
    FExecDataSet->SetSQL(MemoText());
    FExecDataSet->SetEditable(FExecEditable);
    run(*FExecDataSet);
}

void TExecSQLDlg::BtnExecSQLClick(QObject* sender) {
    Q_UNUSED(sender);
    RunStatement([](TODBCDataSet& dataSet) { dataSet.ExecSQL(); });
}

void TExecSQLDlg::BtnOpenSQLClick(QObject* sender) {
    Q_UNUSED(sender);
    RunStatement([](TODBCDataSet& dataSet) { dataSet.Open(); });
}

void TExecSQLDlg::BtnLoadSQLFromFileClick(QObject* sender) {
    Q_UNUSED(sender);
    // The dialog is kept: each use offers the name chosen last, in its folder.
    if (OpenDialogSQL->exec() != QDialog::Accepted || OpenDialogSQL->selectedFiles().isEmpty())
        return;
    const QString path = resolveSqlFile(OpenDialogSQL->selectedFiles().constFirst());
    OpenDialogSQL->selectFile(path);
    // Read whole before the memo changes: a failure leaves the old text.
    SQLMemo->setPlainText(readSqlFile(path));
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
