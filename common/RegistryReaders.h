#pragma once

#include "Registry.h"

#include <QString>

/// The value's text when it is a string (REG_SZ or REG_EXPAND_SZ, not expanded), the empty string
/// when its data is empty, otherwise `fallback`. Never raises.
QString ReadRegistryString(registry::HKEY root, const QString& key, const QString& name,
                           const QString& fallback);

/// The value when it is a REG_DWORD of at most 4 bytes, otherwise `fallback`. Never raises.
qint32 ReadRegistryInteger(registry::HKEY root, const QString& key, const QString& name,
                           qint32 fallback);
