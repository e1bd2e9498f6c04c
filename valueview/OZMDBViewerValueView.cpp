/*
 * Shows one field's value in a dialog and, when the data set can be modified, writes a replacement
 * back. ShowValue drives the display: it reads the value in pieces into a spool, fills the labels,
 * adds the tabs and ends with OfferEditing, which remembers the row by its key values. LoadFrom,
 * SetNull and typing in the text page write nothing themselves; they go through Changed, which
 * records the pending edit in FEdit. SaveToDatabase later turns that edit into a source of bytes,
 * or into none for NULL. The hex page borrows the spool that the dialog owns, so the spool must
 * outlive that use.
 */
#include "OZMDBViewerValueView.h"

#include "EDatabaseError.h"
#include "LongCall.h"
#include "SaveProgress.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"
#include "THexView.h"
#include "TTextPage.h"
#include "ValueTitle.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

/// A picture larger than this is not decoded: the hex dump still shows it.
constexpr qint64 PictureLimit = 64 * 1024 * 1024;
/// Pixels a small picture is enlarged towards.
constexpr int SmallPicture = 128;

// The label has no parent here; it gets one from the layout, which must therefore already be
// installed on the dialog.
QLabel* addLabel(QVBoxLayout* layout, const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

} // namespace

TValueViewDlg::TValueViewDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ValueViewDlg"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    LblColumn = addLabel(layout, QStringLiteral("LblColumn"));
    LblSize = addLabel(layout, QStringLiteral("LblSize"));
    LblSource = addLabel(layout, QStringLiteral("LblSource"));
    LblSource->setWordWrap(true);

    Pages = new QTabWidget;
    Pages->setObjectName(QStringLiteral("Pages"));
    // The pages are the tabs' once shown; until then hidden children of the viewer.
    MemText = new TTextPage(this);
    MemText->hide();
    MemText->setObjectName(QStringLiteral("MemText"));
    MemText->setAccessibleName(QStringLiteral("Text"));
    HexBytes = new THexView(this);
    HexBytes->hide();
    HexBytes->setObjectName(QStringLiteral("HexBytes"));
    ImgPicture = new QLabel(this);
    ImgPicture->hide();
    ImgPicture->setObjectName(QStringLiteral("ImgPicture"));
    ImgPicture->setAccessibleName(QStringLiteral("Picture"));
    ImgPicture->setAlignment(Qt::AlignCenter);
    layout->addWidget(Pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnSaveAs = new QPushButton(QStringLiteral("Save As..."));
    BtnSaveAs->setObjectName(QStringLiteral("BtnSaveAs"));
    BtnSaveAs->setEnabled(false);
    BtnClose = new QPushButton(QStringLiteral("Close"));
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    const auto editButton = [](const char* text, const char* name) {
        auto* button = new QPushButton(QLatin1String(text));
        button->setObjectName(QLatin1String(name));
        // Without auto-default, a focused edit button does not become the dialog's default, so
        // Enter still goes to Close.
        button->setAutoDefault(false);
        button->hide();
        return button;
    };
    FBtnLoad = editButton("Load From File...", "BtnLoad");
    FBtnSetNull = editButton("Set NULL", "BtnSetNull");
    FBtnSaveToDb = editButton("Save to Database", "BtnSaveToDb");
    buttons->insertWidget(0, FBtnLoad);
    buttons->insertWidget(1, FBtnSetNull);
    buttons->insertWidget(2, FBtnSaveToDb);
    buttons->addWidget(BtnSaveAs);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    // Enter closes the viewer (once the button is the dialog's); Save As asks for a file only
    // when pressed.
    BtnClose->setDefault(true);
    connectHandler(BtnSaveAs, &QPushButton::clicked, this, &TValueViewDlg::BtnSaveAsClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    connectHandler(FBtnLoad, &QPushButton::clicked, this, &TValueViewDlg::BtnLoadClick);
    // SetNull and SaveToDatabase take no sender argument, so they are wrapped by hand. The guard
    // matters because SaveToDatabase reports refusals by throwing, and an exception must not pass
    // through Qt's signal delivery.
    connect(FBtnSetNull, &QPushButton::clicked, this,
            [this] { TExceptionRoute::Guard([this] { SetNull(); }); });
    connect(FBtnSaveToDb, &QPushButton::clicked, this,
            [this] { TExceptionRoute::Guard([this] { SaveToDatabase(); }); });
}

// FSpool is destroyed with the members, before the base class deletes the child widgets. HexBytes
// would then outlive the bytes it points to.
TValueViewDlg::~TValueViewDlg() {
    // The dump reads from the spool: it lets go first.
    HexBytes->SetSpool(nullptr);
}

// The value is read into a local spool, so FSpool stays untouched if the reading throws. ShowText,
// ShowPicture and OfferEditing all work from FSpool and run after it is set.
void TValueViewDlg::ShowValue(TDataSet& dataSet, int field) {
    const TField* shown = dataSet.Fields(field);
    FField = shown->FieldName();
    setWindowTitle(valueTitle(dataSet, FField));
    LblColumn->setText(QStringLiteral("Column: %1").arg(FField));

    auto spool = std::make_unique<TValueSpool>();
    bool stopped = false;
    TDataSet::TValueRead read;
    {
        // One wait for the whole reading, the fetch of the row and every piece: its window shows
        // the progress, and its Cancel stops the reading.
        odbc::TWaitRun wait(QStringLiteral("Reading the value of %1").arg(FField));
        // Until the first piece arrives, -1 stands for a size not yet known.
        qint64 total = -1;
        read = dataSet.ReadValue(field, [&](QByteArrayView piece, qint64 remaining) {
            // The first piece tells the whole size, where the driver knows it.
            if (spool->Size() == 0)
                total = remaining;
            spool->Append(piece);
            // The piece is appended first, so the progress counts it. When Progress answers false,
            // the callback returns false to end the reading, and the flag later tells a partial
            // value from a whole one.
            stopped = !wait.Progress(spool->Size(), total);
            return !stopped;
        });
    }

    FSpool = std::move(spool);
    // An empty value that is not NULL counts as complete; NULL and a stopped reading do not, and
    // for them SaveTo returns false.
    FComplete = !read.IsNull && !stopped;
    if (read.IsNull) {
        LblSize->setText(QStringLiteral("Size: NULL"));
        LblSource->setText(QStringLiteral("The value is NULL."));
    } else {
        LblSize->setText(QStringLiteral("Size: %1 bytes").arg(FSpool->Size()));
        LblSource->setText(
            stopped ? QStringLiteral("Reading was stopped: only the first %1 bytes show, and the "
                                     "value cannot be saved.")
                          .arg(FSpool->Size())
            : read.Afresh
                ? QStringLiteral("Read from the database just now.")
                : QStringLiteral("As read when the row was fetched: this driver's cursor moves "
                                 "forward only and cannot read the value again."));
    }
    BtnSaveAs->setEnabled(FComplete);
    HexBytes->SetSpool(FSpool.get());
    const bool memo =
        shown->DataType() == TFieldType::ftMemo || shown->DataType() == TFieldType::ftString;
    // The tabs are added in the order Text, Picture, Hex, and the first one added is the one
    // selected. A memo or string opens as text, other data as a picture if it decodes, and
    // otherwise as the hex dump.
    if (memo)
        ShowText();
    ShowPicture();
    Pages->addTab(HexBytes, QStringLiteral("Hex"));
    // A partly read value is not offered for editing, while NULL is, although FComplete is false
    // for both.
    if (dataSet.CanModify() && (FComplete || read.IsNull))
        OfferEditing(dataSet, field, memo);
}

void TValueViewDlg::OfferEditing(TDataSet& dataSet, int field, bool text) {
    FDataSet = &dataSet;
    FFieldIndex = field;
    // The key values are copied now because the active row can change while the viewer is open;
    // SaveToDatabase compares them with the row active then.
    FKeyFields = dataSet.KeyFields();
    FKeyValues.clear();
    for (int key : std::as_const(FKeyFields))
        FKeyValues << dataSet.ActiveFieldValue(key);
    for (QPushButton* button : {FBtnLoad, FBtnSetNull, FBtnSaveToDb})
        button->show();
    FBtnSaveToDb->setEnabled(false);
    // A driver that writes nothing, a column that takes no changes: the commands are there, and
    // say why they do nothing.
    QString why = dataSet.WhyValuesNotWritten();
    // The driver's reason takes precedence; the column is asked about only when the driver gives
    // none.
    if (why.isEmpty() && dataSet.FieldReadOnly(dataSet.ActiveRecord(), field))
        why = QStringLiteral("Field '%1' cannot be modified").arg(FField);
    if (!why.isEmpty()) {
        for (QPushButton* button : {FBtnLoad, FBtnSetNull, FBtnSaveToDb}) {
            button->setEnabled(false);
            button->setToolTip(why);
        }
        return;
    }
    // Text is edited in place where the page shows it whole, as it is.
    if (text && FSpool->Size() <= TextLimit && !MemText->HasCuts()) {
        MemText->setReadOnly(false);
        // Connected after ShowText has filled the page, so that the filling does not count as an
        // edit. A pending file or NULL is not replaced by a text change.
        connect(MemText, &QPlainTextEdit::textChanged, this, [this] {
            if (FEdit != TEdit::veFile && FEdit != TEdit::veNull)
                Changed(TEdit::veText, QStringLiteral("The text was changed: Save to Database "
                                                      "writes it."));
        });
    }
}

// Each kind of edit passes through here, so the newest replaces the one before, and FEdit, the
// message and the save button stay in step.
void TValueViewDlg::Changed(TEdit edit, const QString& told) {
    FEdit = edit;
    LblSource->setText(told);
    FBtnSaveToDb->setEnabled(true);
}

void TValueViewDlg::BtnLoadClick(QObject*) {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load From File"));
    if (!path.isEmpty())
        LoadFrom(path);
}

// Keeps the path, not the contents: the file is opened and read when SaveToDatabase runs, so later
// changes to it are what gets written. The check comes before any state changes, so a refused file
// leaves the earlier edit pending.
void TValueViewDlg::LoadFrom(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw EDatabaseError(QStringLiteral("Cannot read %1.").arg(path).toStdString());
    FLoaded = path;
    // The text shown is not what goes: the file does, as its exact bytes.
    MemText->setReadOnly(true);
    Changed(TEdit::veFile, QStringLiteral("Loaded from %1 (%2 bytes): Save to Database writes "
                                          "the file's bytes.")
                               .arg(path)
                               .arg(file.size()));
}

void TValueViewDlg::SetNull() {
    MemText->setReadOnly(true);
    Changed(TEdit::veNull, QStringLiteral("Set to NULL: Save to Database writes it."));
}

// FEdit is cleared after WriteValue returns. If anything throws before that, the edit stays
// pending and the save can be tried again.
void TValueViewDlg::SaveToDatabase() {
    if (FEdit == TEdit::veNone)
        return;
    // FDataSet is a QPointer, so it turns null when the data set is destroyed, and a closed data
    // set is refused the same way.
    if (!FDataSet || !FDataSet->Active())
        throw EDatabaseError("The table was closed: open it again to save the value.");
    // The viewer is not modal: the grid may have gone to another row meanwhile.
    for (qsizetype i = 0; i < FKeyFields.size(); ++i)
        if (FDataSet->ActiveFieldValue(FKeyFields.at(i)) != FKeyValues.at(i))
            throw EDatabaseError("The grid has moved to another row: go back to the row, then "
                                 "save the value.");
    // For NULL no file is opened, and this pointer stays empty; that is how WriteValue is given
    // NULL rather than an empty value.
    std::shared_ptr<TDataSet::TValueSource> source;
    auto file = std::make_shared<QFile>();
    if (FEdit == TEdit::veText) {
        // The text goes through a file beside the spool so that it is supplied like a loaded one.
        // The file is opened for both directions, and seek(0) returns to the start, or reading
        // would begin at the end.
        file->setFileName(FSpool->FileName() + QStringLiteral(".edited"));
        if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate) ||
            file->write(MemText->toPlainText().toUtf8()) < 0 || !file->seek(0))
            throw EDatabaseError("Cannot keep the text to be saved.");
    } else if (FEdit == TEdit::veFile) {
        file->setFileName(FLoaded);
        if (!file->open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Cannot read %1.").arg(FLoaded).toStdString());
    }
    if (file->isOpen()) {
        source = std::make_shared<TDataSet::TValueSource>();
        // The size is in bytes, not characters: a text of one "é" is 2 bytes in UTF-8.
        source->Size = file->size();
        // Capturing the shared pointer keeps the file open for as long as the source exists. A
        // failed read throws rather than passing a negative count on as data.
        source->Read = [file](char* into, qint64 room) {
            const qint64 read = file->read(into, room);
            if (read < 0)
                throw EDatabaseError(file->errorString().toStdString());
            return read;
        };
    }
    const bool edited = FEdit == TEdit::veText;
    // Runs on a normal return and when WriteValue throws, so the temporary text file goes either
    // way. A file the user loaded is left alone.
    const auto removeEdited = qScopeGuard([&] {
        if (edited)
            file->remove();
    });
    FDataSet->WriteValue(FFieldIndex, source);
    FEdit = TEdit::veNone;
    FBtnSaveToDb->setEnabled(false);
    LblSize->setText(source ? QStringLiteral("Size: %1 bytes").arg(source->Size)
                            : QStringLiteral("Size: NULL"));
    // The spool still holds the value as it was read: Save As would write the old bytes.
    FComplete = false;
    BtnSaveAs->setEnabled(false);
    LblSource->setText(QStringLiteral("Saved to the database. Save As writes what was read before: "
                                      "open the value again to save the new one to a file."));
}

void TValueViewDlg::ShowText() {
    MemText->SetText(spooledText(*FSpool, TextLimit));
    Pages->addTab(MemText, QStringLiteral("Text"));
}

// Leaves the dialog without a picture tab when the value is empty, too large or not decodable.
// LblSize must already hold the size, since the description is appended to it.
void TValueViewDlg::ShowPicture() {
    if (FSpool->Size() == 0 || FSpool->Size() > PictureLimit)
        return;
    QImageReader reader(FSpool->FileName());
    // The spool's file name says nothing about the image format, so the bytes decide.
    reader.setDecideFormatFromContent(true);
    // Asked before read(), because the reader returns an empty format once the image has been
    // read.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // A small picture (an icon) shows enlarged by whole steps, so that it can be seen at all.
    const int zoom = std::max(1, SmallPicture / std::max(image.width(), image.height()));
    ImgPicture->setPixmap(QPixmap::fromImage(
        zoom == 1
            ? image
            : image.scaled(image.size() * zoom, Qt::KeepAspectRatio, Qt::FastTransformation)));
    const QString described = QStringLiteral("%1, %2 x %3")
                                  .arg(QString::fromLatin1(format).toUpper())
                                  .arg(image.width())
                                  .arg(image.height());
    ImgPicture->setToolTip(described);
    LblSize->setText(
        LblSize->text() +
        QStringLiteral(", a picture (%1%2)")
            .arg(described,
                 zoom == 1 ? QString() : QStringLiteral(", shown %1 times as large").arg(zoom)));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("PicturePage"));
    scroll->setWidget(ImgPicture);
    // Lets the label fill a larger page, so that its centre alignment takes effect; a picture
    // larger than the page scrolls.
    scroll->setWidgetResizable(true);
    Pages->addTab(scroll, QStringLiteral("Picture"));
}

// Tests run left to right, so the spool is not dereferenced before ShowValue has set it. After a
// save to the database FComplete is false, and this refuses too.
bool TValueViewDlg::SaveTo(const QString& path) {
    return FSpool && FComplete && saveWithProgress(*FSpool, path, FField, this);
}

void TValueViewDlg::BtnSaveAsClick(QObject*) {
    // The column's name is the suggested file name; a cancelled dialog returns an empty path.
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Value As"), FField);
    if (!path.isEmpty())
        SaveTo(path);
}
