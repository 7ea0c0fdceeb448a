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

/// The descriptor a temporary file is created with, so that it never has wider rights than the file it becomes.
class CreationSecurity {
public:
    CreationSecurity() = default;
    CreationSecurity(const CreationSecurity&) = delete;
    CreationSecurity& operator=(const CreationSecurity&) = delete;

    /// Owned by the current user, with an access list that grants that user alone. Neither SYSTEM nor the
    /// administrators are listed: backup and recovery go through privileges that pass over access lists, and an entry
    /// for them would let every elevated program and every service read the password. The list is protected: given
    /// at creation, an unprotected one would be merged with what the folder passes on to new files.
    bool OwnerOnly() {
        Sid = currentUserSid();
        if (Sid.empty()) {
            return false;
        }
        AclBytes.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + Sid.size());
        ACL* acl = reinterpret_cast<ACL*>(AclBytes.data());
        return InitializeAcl(acl, DWORD(AclBytes.size()), ACL_REVISION) &&
               AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, Sid.data()) && Build(acl, true) &&
               SetSecurityDescriptorOwner(&Descriptor, Sid.data(), FALSE);
    }

    /// The access list the file at APath has now, protected or not as it is there.
    bool SameAs(const std::wstring& APath) {
        PACL acl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (GetNamedSecurityInfoW(APath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                  nullptr, &descriptor) != ERROR_SUCCESS) {
            return false;
        }
        Existing.reset(descriptor);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        return GetSecurityDescriptorControl(descriptor, &control, &revision) &&
               Build(acl, (control & SE_DACL_PROTECTED) != 0);
    }

    SECURITY_ATTRIBUTES Attributes() { return {sizeof(SECURITY_ATTRIBUTES), &Descriptor, FALSE}; }

private:
    bool Build(ACL* AAcl, bool AProtected) {
        return InitializeSecurityDescriptor(&Descriptor, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorDacl(&Descriptor, TRUE, AAcl, FALSE) &&
               (!AProtected || SetSecurityDescriptorControl(&Descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    }

    std::vector<BYTE> Sid;
    std::vector<BYTE> AclBytes;
    std::unique_ptr<void, LocalFreer> Existing;
    SECURITY_DESCRIPTOR Descriptor{};
};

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
    bool Create(const std::wstring& ATarget, SECURITY_ATTRIBUTES ASecurity) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::wstring path = ATarget + L'.' +
                                      QString::number(QRandomGenerator::system()->generate(), 16)
                                          .rightJustified(8, QLatin1Char('0'))
                                          .toStdWString();
            const HANDLE file =
                CreateFileW(path.c_str(), GENERIC_WRITE, 0, &ASecurity, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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

    /// Closes the file and renames it over ATarget. The rename keeps this file's own access list: the target's goes
    /// with it.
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
    // The rights are given at creation rather than set afterwards: a handle opened in between would keep its access
    // to what is written later, and setting them later widens the file under Wine, which makes mode bits of them.
    CreationSecurity security;
    const bool known = QFile::exists(AFileName) ? security.SameAs(target) : security.OwnerOnly();
    TemporaryFile temporary;
    return known && temporary.Create(target, security.Attributes()) && temporary.Write(AContent) &&
           temporary.MoveOver(target);
}

} // namespace OwnerOnlyFile
