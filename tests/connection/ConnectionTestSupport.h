#pragma once

#include "ModalWindows.h"
#include "OZMDBConnectionFrame.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

class QAccessibleInterface;

using testsupport::MessageBoxCatcher;
using testsupport::ModalAction;

Q_DECLARE_METATYPE(TOZMDBConnectionDetails)

/// For QCOMPARE: the record's fields, the password only by its length.
char* toString(const TOZMDBConnectionDetails& details);

/// The object name of the one panel of the frame that is not hidden; empty when none is shown.
QString shownPanel(const TOZMDBConnectionFrame& frame);

/// Everything below `root` that assistive technology finds by `name`, labels themselves excepted.
QList<QAccessibleInterface*> accessibleNamed(QWidget* root, const QString& name);
