#pragma once

#include <QString>

/// A modal message box captioned "Error" with the error icon, the message and one OK button;
/// returns when the user closes it.
void ShowErrorBox(const QString& message);
