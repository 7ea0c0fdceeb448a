#pragma once

#include <QByteArray>
#include <QString>

namespace OwnerOnlyFile {

/// Replaces the file at AFileName with AContent through a temporary file in its folder that is renamed over it, so a
/// failure leaves the file as it was and no temporary file behind. A new file is readable and writable by its owner
/// alone from the moment it exists, before any byte is written: on Linux mode 0600, on Windows a protected access
/// list that grants the current user alone. An existing file keeps its permissions. False when the folder or the
/// file refuses the write.
bool Save(const QString& AFileName, const QByteArray& AContent);

} // namespace OwnerOnlyFile
