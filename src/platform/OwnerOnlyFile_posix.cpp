#include "platform/OwnerOnlyFile.h"

#include <QFile>
#include <QSaveFile>

namespace OwnerOnlyFile {

bool Save(const QString& AFileName, const QByteArray& AContent) {
    const bool isNew = !QFile::exists(AFileName);
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The saver gives an existing file's mode to its temporary file; a new one is narrowed before the first byte.
    if (isNew && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    return file.write(AContent) == AContent.size() && file.commit();
}

} // namespace OwnerOnlyFile
