#include "data/sqlite/SQLiteFileStamp.h"

#include <windows.h>
#include <winternl.h>

#include <string>

extern "C" NTSTATUS NTAPI NtQueryFullAttributesFile(POBJECT_ATTRIBUTES AAttributes,
                                                    PFILE_NETWORK_OPEN_INFORMATION AInformation);

namespace {

/// A file time, counted from 1970 as on the other platforms (from 1601 the count in nanoseconds would not fit).
std::chrono::nanoseconds FromTicks(LONGLONG ATicks) {
    constexpr LONGLONG ticksBefore1970 = 116444736000000000LL;
    return std::chrono::nanoseconds((ATicks - ticksBefore1970) * 100);
}

/// The times of the file that AUtf8Path names now, looked up by the path without opening the file: opening it (a
/// handle made, read and closed) costs three calls where this costs one, and under Wine three round trips to its
/// server where this costs none.
bool PathTimes(const char* AUtf8Path, FILE_NETWORK_OPEN_INFORMATION& ATimes) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, AUtf8Path, -1, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    std::wstring path(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, AUtf8Path, -1, path.data(), length);
    UNICODE_STRING ntPath{};
    if (!RtlDosPathNameToNtPathName_U(path.c_str(), &ntPath, nullptr, nullptr)) {
        return false;
    }
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &ntPath, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    const bool read = NT_SUCCESS(NtQueryFullAttributesFile(&attributes, &ATimes));
    RtlFreeUnicodeString(&ntPath);
    return read;
}

} // namespace

// The times come from the engine's own handle: the change time there is the one a copy does not carry over (it sets
// the last-write time it copies). The path is looked up apart, only to tell whether it still names that file: a file
// put in its place was renamed there, and a rename sets the change time of the file renamed, so the path's change
// time is the engine's file's only while the path names that file. (Windows refuses that rename while the engine
// holds the file open without delete sharing; a program beside Wine, or a file server's own, may not.)
bool SQLiteFileStamp::ReadFileState(sqlite3* ADb, const char* ASchema, const char* APath) {
    HANDLE open = nullptr;
    FILE_BASIC_INFO times{};
    FILE_NETWORK_OPEN_INFORMATION pathTimes{};
    if (sqlite3_file_control(ADb, ASchema, SQLITE_FCNTL_WIN32_GET_HANDLE, &open) != SQLITE_OK || !open ||
        !GetFileInformationByHandleEx(open, FileBasicInfo, &times, sizeof times) || !PathTimes(APath, pathTimes)) {
        return false;
    }
    PathFile = {quint64(pathTimes.CreationTime.QuadPart), quint64(pathTimes.ChangeTime.QuadPart)};
    PathIsOpenFile = pathTimes.CreationTime.QuadPart == times.CreationTime.QuadPart &&
                     pathTimes.LastWriteTime.QuadPart == times.LastWriteTime.QuadPart &&
                     pathTimes.ChangeTime.QuadPart == times.ChangeTime.QuadPart;
    Modified = FromTicks(times.LastWriteTime.QuadPart);
    Changed = FromTicks(times.ChangeTime.QuadPart);
    return true;
}
