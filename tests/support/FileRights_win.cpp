/*
 * Windows versions of the file-rights helpers. FileRights reads a file's owner and access list
 * through GetNamedSecurityInfoW and turns each entry into one line with entryText and sidText,
 * which gives the text form of a SID. The security descriptor the call returns is released with
 * LocalFree through a unique_ptr. Every failing system call goes to fail, which throws
 * std::runtime_error naming the call and its error code. CurrentUser reads the user SID from the
 * process token with the usual size-then-data pair of calls. AccessListsFromModeBits tells Wine
 * from Windows by an export of ntdll.
 */
#include "FileRights.h"

#include <QDir>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct LocalFreer {
    void operator()(void* AMemory) const { LocalFree(AMemory); }
};

struct HandleCloser {
    void operator()(HANDLE AHandle) const { CloseHandle(AHandle); }
};

[[noreturn]] void fail(const char* AWhat, DWORD AError) {
    throw std::runtime_error(std::string(AWhat) + " failed with error " + std::to_string(AError));
}

// The string that ConvertSidToStringSidW allocates is freed with LocalFree when owned goes out of
// scope, after QString::fromWCharArray has copied it.
QString sidText(PSID ASid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(ASid, &text)) {
        fail("ConvertSidToStringSidW", GetLastError());
    }
    const std::unique_ptr<void, LocalFreer> owned(text);
    return QString::fromWCharArray(text);
}

QString entryText(const ACE_HEADER* AHeader) {
    // The cast is made before the type check, but it is read only for allowed and denied entries.
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(AHeader);
    QString kind;
    switch (AHeader->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
        kind = QStringLiteral("allow");
        break;
    case ACCESS_DENIED_ACE_TYPE:
        kind = QStringLiteral("deny");
        break;
    default:
        // Any other entry type gets its own line showing its type number, so a comparison against
        // expected rights still fails visibly.
        return QStringLiteral("entry of type %1").arg(AHeader->AceType);
    }
    // Allowed and denied entries share their layout: the mask, then the SID.
    const QString rights =
        allowed->Mask == FILE_ALL_ACCESS ? QStringLiteral("all") : QStringLiteral("0x%1").arg(allowed->Mask, 0, 16);
    // SidStart is the first field of the SID stored inside the entry, so its address is the
    // address of the SID.
    QString text = kind + QLatin1Char(' ') + sidText(PSID(&allowed->SidStart)) + QLatin1Char(' ') + rights;
    if (AHeader->AceFlags & INHERITED_ACE) {
        text += QStringLiteral(" inherited");
    }
    return text;
}

} // namespace

QStringList FileRights(const QString& APath) {
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetNamedSecurityInfoW(QDir::toNativeSeparators(APath).toStdWString().c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                              &acl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        fail("GetNamedSecurityInfoW", error);
    }
    // Both owner and acl point into the descriptor. It must stay alive until the loop below has
    // read them, and it is freed when the function returns.
    const std::unique_ptr<void, LocalFreer> owned(descriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        fail("GetSecurityDescriptorControl", GetLastError());
    }
    QStringList rights{QStringLiteral("owner ") + (owner ? sidText(owner) : QStringLiteral("none")),
                       (control & SE_DACL_PROTECTED) ? QStringLiteral("protected") : QStringLiteral("inherits")};
    // A null access list, as opposed to an empty one, places no limit on access. It gets a line of
    // its own instead of entry lines.
    if (!acl) {
        rights.append(QStringLiteral("no access list: everyone allowed"));
        return rights;
    }
    // Entries are read with GetAce in list order, so the lines keep the order in which Windows
    // checks them.
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(acl, i, &entry)) {
            fail("GetAce", GetLastError());
        }
        rights.append(entryText(static_cast<const ACE_HEADER*>(entry)));
    }
    return rights;
}

QString CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        fail("OpenProcessToken", GetLastError());
    }
    const std::unique_ptr<void, HandleCloser> owned(token);
    DWORD size = 0;
    // This first call passes no buffer and only reports the size it needs. Its failure is expected
    // and is not checked.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    // A size of 0 means the first call did not report a size, and it is treated as a failure like
    // the second call.
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        fail("GetTokenInformation", GetLastError());
    }
    return sidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

bool AccessListsFromModeBits() {
    // Wine's ntdll exports its version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Only Wine's ntdll exports wine_get_version, so finding that export marks a Wine process.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
