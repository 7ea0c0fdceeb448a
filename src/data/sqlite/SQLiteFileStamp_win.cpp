#include "data/sqlite/SQLiteFileStamp.h"

#include <windows.h>
#include <winternl.h>

#include <string>

namespace {

/// A file time, counted from 1970 as on the other platforms (from 1601 the count in nanoseconds would not fit).
std::chrono::nanoseconds FromTicks(LONGLONG ATicks) {
    constexpr LONGLONG ticksBefore1970 = 116444736000000000LL;
    return std::chrono::nanoseconds((ATicks - ticksBefore1970) * 100);
}

/// The file index of the file behind AFile. Not the volume's serial number with it: a file renamed into the path's
/// place is on the path's volume, as a rename never crosses volumes, and the serial costs a look at the volume each
/// time (a millisecond under Wine, more than the rest of the stamp).
bool FileIndex(HANDLE AFile, quint64& AIndex) {
    IO_STATUS_BLOCK status{};
    FILE_INTERNAL_INFORMATION info{};
    if (!NT_SUCCESS(NtQueryInformationFile(AFile, &status, &info, sizeof info, FileInternalInformation))) {
        return false;
    }
    AIndex = quint64(info.IndexNumber.QuadPart);
    return true;
}

/// The index of the file that AUtf8Path names now, through a handle that asks for its attributes only and lets
/// every other opener read, write and delete.
bool PathIndex(const char* AUtf8Path, quint64& AIndex) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, AUtf8Path, -1, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    std::wstring path(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, AUtf8Path, -1, path.data(), length);
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool read = FileIndex(file, AIndex);
    CloseHandle(file);
    return read;
}

} // namespace

// The times come from the engine's own handle: the change time there is the one a copy does not carry over (it sets
// the last-write time it copies). The path is looked up apart, only to tell whether it still names that file.
bool SQLiteFileStamp::ReadFileState(sqlite3* ADb, const char* ASchema, const char* APath) {
    HANDLE open = nullptr;
    quint64 openIndex = 0;
    quint64 pathIndex = 0;
    FILE_BASIC_INFO times{};
    if (sqlite3_file_control(ADb, ASchema, SQLITE_FCNTL_WIN32_GET_HANDLE, &open) != SQLITE_OK || !open ||
        !FileIndex(open, openIndex) || !GetFileInformationByHandleEx(open, FileBasicInfo, &times, sizeof times) ||
        !PathIndex(APath, pathIndex)) {
        return false;
    }
    PathFile = {0, pathIndex};
    PathIsOpenFile = pathIndex == openIndex;
    Modified = FromTicks(times.LastWriteTime.QuadPart);
    Changed = FromTicks(times.ChangeTime.QuadPart);
    return true;
}
