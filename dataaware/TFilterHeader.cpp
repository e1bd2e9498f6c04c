#include "TFilterHeader.h"

#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

const QString TFilterHeader::BoxSyntax = QStringLiteral(
    "Filter the rows by this column, then press Enter:\n"
    "text: values that contain it (in a text column; other columns: values equal to it)\n"
    "=x, <>x, <x, <=x, >x, >=x: values equal to x, unequal, less, at most, greater, at least\n"
    "IS NULL, IS NOT NULL: values that are NULL, that are not\n"
    "Escape empties the box.");

TFilterHeader::TFilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    connect(this, &QHeaderView::sectionResized, this, &TFilterHeader::PlaceBoxes);
    connect(this, &QHeaderView::sectionMoved, this, &TFilterHeader::PlaceBoxes);
    // The titles scroll sideways with the cells; the boxes go with them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &TFilterHeader::PlaceBoxes);
}

void TFilterHeader::SetBoxes(const QStringList& titles) {
    if (titles == FTitles)
        return;
    // A box may be handling an event of its own just now.
    for (QLineEdit* box : std::as_const(FBoxes)) {
        box->hide();
        box->setParent(nullptr);
        box->deleteLater();
    }
    FBoxes.clear();
    FTitles = titles;
    FCommitted = QStringList(titles.size(), QString());
    for (const QString& title : titles) {
        auto* box = new QLineEdit(this);
        box->setAccessibleName(QStringLiteral("Filter ") + title);
        box->setToolTip(BoxSyntax);
        box->setPlaceholderText(QStringLiteral("Filter"));
        box->installEventFilter(this);
        box->show();
        FBoxes << box;
    }
    // The titles are taller with boxes below them; the cells start lower.
    setViewportMargins(0, 0, 0, FBoxes.isEmpty() ? 0 : BoxHeight());
    updateGeometry();
    Q_EMIT geometriesChanged();
    PlaceBoxes();
}

QLineEdit* TFilterHeader::Box(int section) const {
    return section >= 0 && section < FBoxes.size() ? FBoxes.at(section) : nullptr;
}

QStringList TFilterHeader::BoxTexts() const {
    QStringList texts;
    for (const QLineEdit* box : FBoxes)
        texts << box->text();
    return texts;
}

void TFilterHeader::SetBoxText(int section, const QString& text) {
    QLineEdit* box = Box(section);
    if (!box)
        return;
    if (box->text() != text)
        box->setText(text);
    FCommitted[section] = text;
}

bool TFilterHeader::BoxChanged(int section) const {
    const QLineEdit* box = Box(section);
    return box && box->text() != FCommitted.at(section);
}

int TFilterHeader::BoxHeight() const {
    return FBoxes.isEmpty() ? 0 : FBoxes.first()->sizeHint().height();
}

QSize TFilterHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + BoxHeight());
    return size;
}

void TFilterHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    PlaceBoxes();
}

void TFilterHeader::PlaceBoxes() {
    const int top = viewport()->geometry().bottom() + 1;
    const int height = BoxHeight();
    for (int section = 0; section < FBoxes.size(); ++section) {
        QLineEdit* box = FBoxes.at(section);
        // While the rows open anew the titles are gone for a moment: the boxes stay, the one
        // typed in keeping the keyboard.
        if (section >= count())
            continue;
        if (isSectionHidden(section)) {
            box->hide();
            continue;
        }
        box->setGeometry(sectionViewportPosition(section) + viewport()->x(), top,
                         sectionSize(section), height);
        box->show();
    }
}

int TFilterHeader::SectionOf(const QObject* box) const {
    for (int section = 0; section < FBoxes.size(); ++section)
        if (FBoxes.at(section) == box)
            return section;
    return -1;
}

void TFilterHeader::Commit(int section) {
    if (section < 0)
        return;
    FCommitted[section] = FBoxes.at(section)->text();
    Q_EMIT FilterCommitted(section);
}

bool TFilterHeader::eventFilter(QObject* watched, QEvent* event) {
    const int section = SectionOf(watched);
    if (section < 0)
        return QHeaderView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            const bool held = !FCommitted.at(section).isEmpty();
            FBoxes.at(section)->clear();
            FCommitted[section].clear();
            Q_EMIT FilterCleared(section, held);
            return true;
        }
        // Enter is the box's own: it goes no further, to the window's default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Commit(section);
            return true;
        }
        // Tab goes from box to box, and after the last (before the first) to the rows: the
        // grid would take it for a move between its cells and leave the keyboard here.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const int next = section + (key->key() == Qt::Key_Tab ? 1 : -1);
            if (QLineEdit* box = Box(next); box && box->isVisible())
                box->setFocus(Qt::TabFocusReason);
            else if (QWidget* rows = parentWidget())
                rows->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Escape belongs to the box, whatever the window's shortcuts.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving for another window (a message, the wait window) or a menu is no leaving.
        // Told once the event that took the keyboard away is done: a click on a button then
        // ends before the rows open anew, and is not lost to the wait.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            BoxChanged(section))
            QTimer::singleShot(0, this, [this, box = QPointer<QLineEdit>(FBoxes.at(section))] {
                const int left = SectionOf(box);
                if (box && !box->hasFocus() && BoxChanged(left))
                    Commit(left);
            });
    }
    return QHeaderView::eventFilter(watched, event);
}
