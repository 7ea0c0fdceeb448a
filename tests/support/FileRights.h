#pragma once

#include <QString>
#include <QStringList>

/// Who may reach a file, read from the system and written as text a test compares. On Linux its mode in octal
/// ("0600"). On Windows its owner ("owner S-1-5-..."), then "protected" when its access list takes no entry from its
/// folder or "inherits" otherwise, then one line per entry in the list's order: "allow" or "deny", the SID, the
/// rights ("all" for every right on a file, else in hex) and "inherited" for an entry passed on by the folder.
/// Throws std::runtime_error when the rights cannot be read.
QStringList FileRights(const QString& APath);

/// The user this process runs as: on Windows the SID in text form, on Linux the user id.
QString CurrentUser();

/// Whether the system makes a file's access list up from the host's mode bits instead of keeping the one it was
/// given: Windows programs under Wine. Such a list always allows SYSTEM and the owner everything, Everyone what
/// others may do, and is never protected.
bool AccessListsFromModeBits();
