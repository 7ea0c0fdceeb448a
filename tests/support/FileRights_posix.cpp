/*
 * Linux versions of the file-rights helpers, read through stat and geteuid. Here access lists
 * never come from mode bits.
 */
#include "FileRights.h"

#include <QFile>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

QStringList FileRights(const QString& APath) {
    struct stat status {};
    if (stat(QFile::encodeName(APath).constData(), &status) != 0) {
        throw std::runtime_error("no file status for " + APath.toStdString());
    }
    // The mask drops the file-type bits. For example, a regular file with mode 0100600 gives
    // "0600".
    return {QStringLiteral("%1").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))};
}

QString CurrentUser() {
    return QString::number(geteuid());
}

bool AccessListsFromModeBits() {
    return false;
}
