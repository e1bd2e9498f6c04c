#pragma once

#include "Registry.h"

#include <QString>

/// The value's text when it is a string (REG_SZ or REG_EXPAND_SZ, not expanded), the empty string
/// when its data is empty, otherwise `Default`. Never raises.
QString ReadRegistryString(registry::HKEY Root, const QString& Key, const QString& Name,
                           const QString& Default);

/// The value when it is a REG_DWORD of at most 4 bytes, otherwise `Default`. Never raises.
qint32 ReadRegistryInteger(registry::HKEY Root, const QString& Key, const QString& Name,
                           qint32 Default);
