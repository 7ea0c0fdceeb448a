#include "platform/OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>

namespace OwnerOnlyFile {

namespace {

struct HandleCloser {
    void operator()(HANDLE AHandle) const { CloseHandle(AHandle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
    void operator()(void* AMemory) const { LocalFree(AMemory); }
};

std::wstring nativePath(const QString& AFileName) {
    return QDir::toNativeSeparators(AFileName).toStdWString();
}

/// The user the process runs as. Not the token's default owner: in an elevated process that is the Administrators
/// group, which would give the file to every administrator.
std::vector<BYTE> currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    const Handle ownedToken(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        return {};
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<BYTE> copy(GetLengthSid(sid));
    if (!CopySid(DWORD(copy.size()), copy.data(), sid)) {
        return {};
    }
    return copy;
}

/// A descriptor owned by the current user whose access list grants that user alone. Neither SYSTEM nor the
/// administrators are listed: backup and recovery go through privileges that pass over access lists, and an
/// entry for them would let every elevated program and every service read the password without a trace.
class OwnerOnlyDescriptor {
public:
    OwnerOnlyDescriptor() : Sid(currentUserSid()) {
        if (Sid.empty()) {
            return;
        }
        AclBytes.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + Sid.size());
        Valid = InitializeAcl(AccessList(), DWORD(AclBytes.size()), ACL_REVISION) &&
                AddAccessAllowedAce(AccessList(), ACL_REVISION, FILE_ALL_ACCESS, Sid.data()) &&
                InitializeSecurityDescriptor(&Descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorOwner(&Descriptor, Sid.data(), FALSE) &&
                SetSecurityDescriptorDacl(&Descriptor, TRUE, AccessList(), FALSE) &&
                SetSecurityDescriptorControl(&Descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    OwnerOnlyDescriptor(const OwnerOnlyDescriptor&) = delete;
    OwnerOnlyDescriptor& operator=(const OwnerOnlyDescriptor&) = delete;

    bool IsValid() const { return Valid; }
    ACL* AccessList() { return reinterpret_cast<ACL*>(AclBytes.data()); }
    SECURITY_DESCRIPTOR* Get() { return &Descriptor; }

private:
    std::vector<BYTE> Sid;
    std::vector<BYTE> AclBytes;
    SECURITY_DESCRIPTOR Descriptor{};
    bool Valid = false;
};

/// The access list a file has now and whether it is shut off from its folder's inheritable entries.
struct FileAccessList {
    std::unique_ptr<void, LocalFreer> Descriptor;
    ACL* Acl = nullptr;
    bool Protected = false;
};

bool readAccessList(const std::wstring& APath, FileAccessList& AList) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(APath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    AList.Descriptor.reset(descriptor);
    AList.Acl = acl;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        return false;
    }
    AList.Protected = (control & SE_DACL_PROTECTED) != 0;
    return true;
}

/// The temporary file beside the target: removed unless it has been renamed over the target.
class TemporaryFile {
public:
    ~TemporaryFile() {
        File.reset();
        if (!Path.empty() && !Moved) {
            DeleteFileW(Path.c_str());
        }
    }

    /// Creates a new file with a random name beside ATarget, with ASecurity from the moment it exists. Not shared:
    /// nobody else opens it for reading or writing while it is open.
    bool Create(const std::wstring& ATarget, SECURITY_ATTRIBUTES& ASecurity) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::wstring path = ATarget + L'.' +
                                      QString::number(QRandomGenerator::system()->generate(), 16)
                                          .rightJustified(8, QLatin1Char('0'))
                                          .toStdWString();
            const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, &ASecurity, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                File.reset(file);
                Path = path;
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) {
                return false;
            }
        }
        return false;
    }

    bool SetAccessList(ACL* AAcl, bool AProtected) {
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION |
            (AProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
        return SetSecurityInfo(File.get(), SE_FILE_OBJECT, what, nullptr, nullptr, AAcl, nullptr) == ERROR_SUCCESS;
    }

    bool Write(const QByteArray& AContent) {
        qsizetype written = 0;
        while (written < AContent.size()) {
            const DWORD chunk = DWORD(qMin<qsizetype>(AContent.size() - written, 1 << 20));
            DWORD done = 0;
            if (!WriteFile(File.get(), AContent.constData() + written, chunk, &done, nullptr) || done == 0) {
                return false;
            }
            written += done;
        }
        return FlushFileBuffers(File.get()) != 0;
    }

    /// Closes the file and renames it over ATarget. The rename keeps this file's own access list: the target's
    /// is gone with it.
    bool MoveOver(const std::wstring& ATarget) {
        File.reset();
        Moved = MoveFileExW(Path.c_str(), ATarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        return Moved;
    }

private:
    Handle File;
    std::wstring Path;
    bool Moved = false;
};

} // namespace

bool Save(const QString& AFileName, const QByteArray& AContent) {
    const std::wstring target = nativePath(AFileName);
    FileAccessList existing;
    const bool isNew = !QFile::exists(AFileName);
    if (!isNew && !readAccessList(target, existing)) {
        return false;
    }
    // The temporary file is the owner's alone from its creation, whatever its folder passes on to new files; setting
    // the list again through the handle marks it protected, so that a change of the folder's rights that is passed
    // on to its files leaves this one alone. An existing file's list comes back before the rename.
    OwnerOnlyDescriptor ownerOnly;
    if (!ownerOnly.IsValid()) {
        return false;
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), ownerOnly.Get(), FALSE};
    TemporaryFile temporary;
    if (!temporary.Create(target, security)) {
        return false;
    }
    const bool restricted = isNew ? temporary.SetAccessList(ownerOnly.AccessList(), true)
                                  : temporary.SetAccessList(existing.Acl, existing.Protected);
    return restricted && temporary.Write(AContent) && temporary.MoveOver(target);
}

} // namespace OwnerOnlyFile
