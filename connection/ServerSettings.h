#pragma once

class TOpenDBDlg;

/// Fills the Open DB dialog with the database settings that the OZM-Server keeps under
/// HKEY_LOCAL_MACHINE. Reads only; a failure to show them is reported in an error box, after
/// which the dialog keeps what was set before it.
void LoadServerSettings(TOpenDBDlg& openDbDlg);
