/*
 * Checks PrivateProfile's INI-style reading and writing against the hand-written and generated
 * files below: GetString takes section, key, default, buffer size and path and returns the value
 * or the default, while WriteString stores one key and returns whether it did. Before each test
 * and each data row, init() gives a fresh empty temporary folder, and path() names the one file in
 * it. Read rows write raw bytes and compare what GetString returns. Write rows compare the whole
 * file byte for byte and read the value back. Other tests compare the file's rights through
 * FileRights with ownerOnlyRights, and the last test runs the calls without privileges.
 */
#include "platform/PrivateProfile.h"

#include "platform/AnsiCodePage.h"

#include "FileRights.h"
#include "PerPlatform.h"
#include "Unprivileged.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Buffer size handed to GetString; valueIsCutToBuffer shows it counts a terminator, so at most
// kBuffer - 1 characters come back (2047 here, 3 for a size of 4).
constexpr int kBuffer = 2048;

// A file as written by hand on Windows: CR LF, a comment, odd blanks, quotes, another section first.
const QByteArray kHandWritten = "; Configura\xE7\xE3o do KVORA\r\n"
                                "[Outra]\r\n"
                                "servidor=errado\r\n"
                                "\r\n"
                                "  [ config ]  \r\n"
                                "   SERVIDOR   =   srv01\\inst   \r\n"
                                "Usuario=\"sa\"\r\n"
                                "Senha='s3 nha'\r\n"
                                "BancoDados=\"abc'\r\n"
                                "Vazio=\r\n"
                                "Citado=\"\"\r\n"
                                "Aspa=\"\r\n"
                                ";Comentado=sim\r\n"
                                "Igual=a=b\r\n"
                                "Acentos=a\xE7\xE3o \x80\r\n"
                                "\r\n"
                                "[Depois]\r\n"
                                "x=1\r\n";

// A file that can't be opened yields a marker that no expected content here equals, so a missing
// file fails a comparison instead of matching an empty expectation.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates an existing file, so each row starts from exactly its own bytes; success
// needs the open and a full-length write.
bool writeAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The encoder is built without the flag that writes a byte order mark, so the big-endian mark is
// put in front by hand and appears once.
QByteArray utf16BigEndian(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16BE);
    return "\xFE\xFF" + QByteArray(encoder(text));
}

// Same as above with the little-endian mark, so the reader must tell the two byte orders apart by
// their marks.
QByteArray utf16LittleEndian(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return "\xFF\xFE" + QByteArray(encoder(text));
}

// UTF-8 with its mark, for text whose characters need more than the single-byte ANSI code page.
QByteArray utf8(const QString& text) {
    return "\xEF\xBB\xBF" + text.toUtf8();
}

/// The rights of a file that its owner alone may read and write, as FileRights writes them: mode 0600 on Linux; on
/// Windows owned by the current user, with a protected access list that allows that user alone.
QStringList ownerOnlyRights() {
    // The user name is part of each entry, so the expected list matches only files owned by
    // whoever runs the test.
    const QString me = CurrentUser();
    if (AccessListsFromModeBits()) {
        // What Wine makes up from mode bits that give others nothing: SYSTEM is always listed, Everyone is not.
        return {"owner " + me, "inherits", "allow S-1-5-18 all", "allow " + me + " all"};
    }
    // The lists are compared joined with "; ", so the order of the entries counts as well as their
    // content.
    return PerPlatform(QStringList{"0600"}, QStringList{"owner " + me, "protected", "allow " + me + " all"});
}

} // namespace

class tst_PrivateProfile : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init() before every test function and every data row; assigning a new
    // QTemporaryDir removes the previous folder and its files.
    void init();

    void readsAsThePlatform_data();
    void readsAsThePlatform();
    void readsOtherLayoutsAsThePlatform_data();
    void readsOtherLayoutsAsThePlatform();
    void missingFileReadsDefaultAndIsNotCreated();
    void valueIsCutToBuffer();

    void firstWriteCreatesWindowsFile();
    void writeKeepsEveryOtherLine_data();
    void writeKeepsEveryOtherLine();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void refusedValueLeavesFileAlone_data();
    void refusedValueLeavesFileAlone();
    void keepsPermissionsOfExistingFile();
    void readOnlyFolderRefusesWriteAndKeepsFile_data();
    void readOnlyFolderRefusesWriteAndKeepsFile();

private:
    // Every test uses this single name; two tests check that it is the only file left in the
    // folder, so a write may leave no other file behind.
    QString path(const QString& name = QStringLiteral("ExportarDFe.ini")) const { return Dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> Dir;
};

void tst_PrivateProfile::init() {
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
}

void tst_PrivateProfile::readsAsThePlatform_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The blanks around key, "=" and value are trimmed, and "  [ config ]  " with blanks inside
    // its brackets still matches CONFIG.
    QTest::newRow("blanks around names and value") << "CONFIG"
                                                   << "servidor"
                                                   << "srv01\\inst";
    // Section and key are matched without regard to case: "Config" and "usuario" find "Usuario"
    // under "[ config ]".
    QTest::newRow("case of section and key") << "Config"
                                             << "usuario"
                                             << "sa";
    // Only a value wholly enclosed in one matching pair of quotes loses them; the blank between
    // the quotes stays.
    QTest::newRow("single quotes, inner blank kept") << "CONFIG"
                                                     << "Senha"
                                                     << "s3 nha";
    QTest::newRow("unmatched quotes kept") << "CONFIG"
                                           << "BancoDados"
                                           << "\"abc'";
    QTest::newRow("empty value") << "CONFIG"
                                 << "Vazio"
                                 << "";
    QTest::newRow("empty quoted value") << "CONFIG"
                                        << "Citado"
                                        << "";
    QTest::newRow("lone quote kept") << "CONFIG"
                                     << "Aspa"
                                     << "\"";
    // A line starting with ";" is no key, so the default "padrao" comes back.
    QTest::newRow("comment is no key") << "CONFIG"
                                       << "Comentado"
                                       << "padrao";
    QTest::newRow("first equals sign splits") << "CONFIG"
                                              << "Igual"
                                              << "a=b";
    QTest::newRow("Windows-1252 text") << "CONFIG"
                                       << "Acentos"
                                       << "ação €";
    // [Outra] comes first and holds servidor=errado; CONFIG lookups must not take it, and an Outra
    // lookup must.
    QTest::newRow("same key, other section") << "Outra"
                                             << "servidor"
                                             << "errado";
    // [Depois] ends CONFIG, so its x=1 is not found under CONFIG.
    QTest::newRow("key of the next section not seen") << "CONFIG"
                                                      << "x"
                                                      << "padrao";
    QTest::newRow("missing key") << "CONFIG"
                                 << "Porta"
                                 << "padrao";
    QTest::newRow("missing section") << "Nada"
                                     << "servidor"
                                     << "padrao";
}

// The default "padrao" tells a missing key apart from the empty values of Vazio and Citado, which
// both read as "".
void tst_PrivateProfile::readsAsThePlatform() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(writeAll(path(), kHandWritten));
    QCOMPARE(PrivateProfile::GetString(section, key, QStringLiteral("padrao"), kBuffer, path()), expected);
}

void tst_PrivateProfile::readsOtherLayoutsAsThePlatform_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // A lone CR ends a line; the CONFIG Senha is found after an Outra section with the same key.
    QTest::newRow("CR line ends") << QByteArray("[Outra]\rSenha=errada\r[CONFIG]\rSenha=s3nha\r") << "Senha"
                                  << "s3nha";
    // The last line has no line end and is still read; empty lines made of CR and LF in any mix
    // are skipped.
    QTest::newRow("CR, LF and CR LF mixed, blank lines")
        << QByteArray("[CONFIG]\r\n\r\rUsuario=sa\n\rSenha=s3nha") << "Senha"
        << "s3nha";
    QTest::newRow("UTF-16 big-endian") << utf16BigEndian("[CONFIG]\r\nSenha=Ação €\r\n") << "Senha"
                                       << "Ação €";
    QTest::newRow("UTF-16 little-endian") << utf16LittleEndian("[CONFIG]\r\nSenha=Ação €\r\n") << "Senha"
                                          << "Ação €";
    // Vertical tab, form feed, tab and 0x1A are trimmed like spaces, around the key name and the
    // value alike.
    QTest::newRow("control blanks trimmed")
        << QByteArray("[CONFIG]\r\n\x0BSenha\x0C=\t\x0B\x0C s3nha \x1A\r\n") << "Senha"
        << "s3nha";
    // A no-break space is not trimmed: around a value it is kept, after a key name it makes a
    // different key, and in brackets it makes a different section, so the next two rows read the
    // default.
    QTest::newRow("no-break spaces around a value kept")
        << QByteArray("[CONFIG]\r\nSenha=\xA0s3nha\xA0\r\n") << "Senha" << QStringLiteral("\u00A0s3nha\u00A0");
    QTest::newRow("no-break space after a key name belongs to it")
        << QByteArray("[CONFIG]\r\nSenha\xA0=s3nha\r\n") << "Senha"
        << "padrao";
    QTest::newRow("no-break space in the brackets belongs to the section name")
        << QByteArray("[\xA0"
                      "CONFIG]\r\nSenha=s3nha\r\n")
        << "Senha"
        << "padrao";
    // These Unicode spaces, the next-line and line-separator characters among them, are neither
    // trimmed nor taken as line ends.
    QTest::newRow("other Unicode spaces around a value kept")
        << utf8(QStringLiteral("[CONFIG]\r\nSenha=\u3000\u2002s3nha\u0085\u2028\r\n")) << "Senha"
        << QStringLiteral("\u3000\u2002s3nha\u0085\u2028");
}

void tst_PrivateProfile::readsOtherLayoutsAsThePlatform() {
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(writeAll(path(), content));
    QCOMPARE(PrivateProfile::GetString("CONFIG", key, QStringLiteral("padrao"), kBuffer, path()), expected);
}

// With a null default the result is a null QString. Reading never creates the file.
void tst_PrivateProfile::missingFileReadsDefaultAndIsNotCreated() {
    QCOMPARE(PrivateProfile::GetString("CONFIG", "servidor", QString(), kBuffer, path()), QString());
    QCOMPARE(PrivateProfile::GetString("CONFIG", "servidor", "x", kBuffer, path()), QStringLiteral("x"));
    QVERIFY(!QFile::exists(path()));
}

void tst_PrivateProfile::valueIsCutToBuffer() {
    // 2047 'a' plus "bcd" gives 2050 characters. A buffer of 2048 returns the first 2047, and a
    // buffer of 4 returns "aaa". The file still holds all 2050, so only reading cuts.
    const QString longValue = QString(2047, QLatin1Char('a')) + QStringLiteral("bcd");
    QVERIFY(PrivateProfile::WriteString("CONFIG", "Senha", longValue, path()));
    QCOMPARE(PrivateProfile::GetString("CONFIG", "Senha", QString(), kBuffer, path()), longValue.left(2047));
    QCOMPARE(PrivateProfile::GetString("CONFIG", "Senha", QString(), 4, path()), QStringLiteral("aaa"));
    QVERIFY(readAll(path()).contains(longValue.toLatin1()));
}

void tst_PrivateProfile::firstWriteCreatesWindowsFile() {
    // The first write creates the section header and the key, each line ending in CR LF, with the
    // value in the ANSI code page.
    QVERIFY(PrivateProfile::WriteString("CONFIG", "servidor", "Servidor Ação", path()));
    QCOMPARE(readAll(path()), QByteArray("[CONFIG]\r\nservidor=Servidor A\xE7\xE3o\r\n"));
    // The password is kept in the file: no one else may read it, whatever the folder passes on to new files.
    QCOMPARE(FileRights(path()).join("; "), ownerOnlyRights().join("; "));
    // A second key goes after the section's last line.
    QVERIFY(PrivateProfile::WriteString("CONFIG", "BancoDados", "KVORA", path()));
    QCOMPARE(readAll(path()), QByteArray("[CONFIG]\r\nservidor=Servidor A\xE7\xE3o\r\nBancoDados=KVORA\r\n"));
    // The settings are saved a key at a time: the next save, which replaces the file, keeps it the owner's.
    QCOMPARE(FileRights(path()).join("; "), ownerOnlyRights().join("; "));
    // No file, hidden ones included, is left beside the settings file after two writes.
    QCOMPARE(Dir->path(), QFileInfo(path()).absolutePath());
    QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ExportarDFe.ini"});
}

void tst_PrivateProfile::writeKeepsEveryOtherLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    QByteArray replaced = kHandWritten;
    // Replacing keeps the key's spelling from the file (SERVIDOR, though asked for servidor) but
    // drops its blanks.
    replaced.replace("   SERVIDOR   =   srv01\\inst   \r\n", "SERVIDOR=novo\r\n");
    QTest::newRow("replace keeps the key's spelling") << kHandWritten << "CONFIG"
                                                      << "servidor" << replaced;
    QByteArray added = kHandWritten;
    // The new key goes right after Acentos, the section's last key line, before the empty line
    // ahead of [Depois]; "config" matches in any case.
    added.replace("Acentos=a\xE7\xE3o \x80\r\n", "Acentos=a\xE7\xE3o \x80\r\nPorta=novo\r\n");
    QTest::newRow("new key after the section's last line") << kHandWritten << "config"
                                                           << "Porta" << added;
    // A missing section is appended after the file's last line.
    QTest::newRow("new section at the end") << kHandWritten << "Nova"
                                            << "k" << kHandWritten + QByteArray("[Nova]\r\nk=novo\r\n");
    // The file's own line ends are used for what is added: LF here, CR in the later rows.
    QTest::newRow("line feeds kept") << QByteArray("[CONFIG]\nUsuario=sa\n") << "CONFIG"
                                     << "Senha" << QByteArray("[CONFIG]\nUsuario=sa\nSenha=novo\n");
    // A last line without a line end gets one before the new key; CR LF is used since the file's
    // line end is CR LF.
    QTest::newRow("last line without line end") << QByteArray("[CONFIG]\r\nUsuario=sa") << "CONFIG"
                                                << "Senha" << QByteArray("[CONFIG]\r\nUsuario=sa\r\nSenha=novo\r\n");
    // With no line end anywhere in the file, CR LF is used.
    QTest::newRow("section header only") << QByteArray("[CONFIG]") << "CONFIG"
                                         << "Senha" << QByteArray("[CONFIG]\r\nSenha=novo\r\n");
    QTest::newRow("empty file") << QByteArray() << "CONFIG"
                                << "Senha" << QByteArray("[CONFIG]\r\nSenha=novo\r\n");
    QTest::newRow("CR line ends kept") << QByteArray("[Outra]\rx=1\r[CONFIG]\rUsuario=sa\r") << "CONFIG"
                                       << "Senha" << QByteArray("[Outra]\rx=1\r[CONFIG]\rUsuario=sa\rSenha=novo\r");
    // Only the replaced line changes; the last line keeps having no line end.
    QTest::newRow("key replaced between CR line ends") << QByteArray("[CONFIG]\rSenha=velha\rUsuario=sa") << "CONFIG"
                                                       << "Senha" << QByteArray("[CONFIG]\rSenha=novo\rUsuario=sa");
    QTest::newRow("new section after CR line ends") << QByteArray("[Outra]\rx=1") << "CONFIG"
                                                    << "Senha" << QByteArray("[Outra]\rx=1\r[CONFIG]\rSenha=novo\r");
    // A UTF-16 file stays UTF-16 with its mark after the write.
    QTest::newRow("UTF-16 big-endian kept") << utf16BigEndian("[CONFIG]\r\nUsuario=sá\r\n") << "CONFIG"
                                            << "Senha" << utf16BigEndian("[CONFIG]\r\nUsuario=sá\r\nSenha=novo\r\n");
}

// Each row checks both the bytes written and that GetString reads the value back.
void tst_PrivateProfile::writeKeepsEveryOtherLine() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    QVERIFY(writeAll(path(), before));
    QVERIFY(PrivateProfile::WriteString(section, key, QStringLiteral("novo"), path()));
    QCOMPARE(readAll(path()), after);
    QCOMPARE(PrivateProfile::GetString(section, key, QString(), kBuffer, path()), QStringLiteral("novo"));
}

void tst_PrivateProfile::valuesReadBackAsWritten_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "sa"
                           << "sa";
    QTest::newRow("inner blanks") << "minha senha  secreta"
                                  << "minha senha  secreta";
    QTest::newRow("symbols") << "p@ss=w;rd#[x]"
                             << "p@ss=w;rd#[x]";
    QTest::newRow("accents") << "Configuração €"
                             << "Configuração €";
    QTest::newRow("instance name") << "SRV\\SQLEXPRESS,1433"
                                   << "SRV\\SQLEXPRESS,1433";
    // WriteString keeps the blanks at the ends, and GetString trims them when reading.
    QTest::newRow("blanks at the ends are written, not read") << "  srv  "
                                                              << "srv";
    QTest::newRow("no-break spaces at the ends are no blanks")
        << QStringLiteral("\u00A0s3nha\u00A0") << QStringLiteral("\u00A0s3nha\u00A0");
    // The quotes are stored, and reading strips a matching pair, so "'x'" reads as "x".
    QTest::newRow("quotes at the ends are written, not read") << "'x'"
                                                              << "x";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_PrivateProfile::valuesReadBackAsWritten() {
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    // Writing "antes" first makes the second write replace an existing key rather than add one.
    QVERIFY(PrivateProfile::WriteString("CONFIG", "Senha", "antes", path()));
    QVERIFY(PrivateProfile::WriteString("CONFIG", "Senha", value, path()));
    QCOMPARE(PrivateProfile::GetString("CONFIG", "Senha", "padrao", kBuffer, path()), readBack);
    // The raw line proves the stored bytes are the value itself in the ANSI code page, blanks and
    // quotes included.
    QVERIFY(readAll(path()).contains("Senha=" + AnsiCodePage::fromUnicode(value) + "\r\n"));
}

void tst_PrivateProfile::refusedValueLeavesFileAlone_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // A value with a line feed would add lines, here a second CONFIG section with its own
    // servidor.
    QTest::newRow("line feed would add a line") << "Senha"
                                                << "x\n[CONFIG]\nservidor=outro";
    QTest::newRow("carriage return") << "Senha"
                                     << "x\ry";
    // A value that the ANSI code page can't hold is refused rather than stored altered.
    QTest::newRow("character outside the code page") << "Senha"
                                                     << "hasło";
    QTest::newRow("empty key") << ""
                               << "x";
}

// A refused write returns false and leaves every byte of the file as it was.
void tst_PrivateProfile::refusedValueLeavesFileAlone() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(writeAll(path(), kHandWritten));
    QVERIFY(!PrivateProfile::WriteString("CONFIG", key, value, path()));
    QCOMPARE(readAll(path()), kHandWritten);
}

void tst_PrivateProfile::keepsPermissionsOfExistingFile() {
    QVERIFY(writeAll(path(), "[CONFIG]\r\n"));
    // On Windows the file has what its folder passes on to new files; on Linux its group may read it too.
    QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QStringList before = FileRights(path());
    // The rights before the write must differ from owner-only, or the comparison after it would
    // prove nothing.
    QVERIFY2(before != ownerOnlyRights(), qPrintable(before.join("; ")));
    QVERIFY(PrivateProfile::WriteString("CONFIG", "Usuario", "sa", path()));
    // Only a newly created file gets owner-only rights; writing an existing file keeps whatever
    // rights it had.
    QCOMPARE(FileRights(path()).join("; "), before.join("; "));
}

void tst_PrivateProfile::readOnlyFolderRefusesWriteAndKeepsFile_data() {
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("folder without write permission") << false;
    // The control: the same file, the folder's mode the only difference, is written.
    QTest::newRow("folder with write permission") << true;
}

void tst_PrivateProfile::readOnlyFolderRefusesWriteAndKeepsFile() {
    QFETCH(bool, folderWritable);
#ifdef Q_OS_WIN
    if (!folderWritable) {
        QSKIP("under Wine the test runs as the build machine's superuser, whom no folder refuses");
    }
#endif
    // The file belongs to the unprivileged user and is writable by it; only the folder can refuse.
    QVERIFY(writeAll(path(), kHandWritten));
    // Masks for owner, group and others together, so the folder's mode changes for every user at
    // once.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto traversable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const auto writable = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The file is readable and writable by its owner, and the calls below run as the unprivileged
    // user, so only the folder's mode decides the outcome.
    QVERIFY(GiveToUnprivileged(path()));
    // The folder stays readable and traversable either way, and gains write for everyone only in
    // the control row.
    QVERIFY(QFile::setPermissions(Dir->path(),
                                  readable | traversable | (folderWritable ? writable : QFileDevice::Permissions())));

    const QString file = path();
    // Since the file itself is writable, refusal in the read-only row shows that WriteString needs
    // to write in the folder, not only in the file.
    const bool asExpected = RunWithoutPrivileges([&file, folderWritable] {
        const bool written = PrivateProfile::WriteString("CONFIG", "servidor", "outro", file);
        const QString read = PrivateProfile::GetString("CONFIG", "servidor", QString(), kBuffer, file);
        // A refused write must also leave the old value readable, "srv01\\inst" from kHandWritten.
        return written == folderWritable && read == (folderWritable ? "outro" : "srv01\\inst");
    });
    // Owner write is restored before any check can end the test, so QTemporaryDir can still delete
    // the folder.
    QVERIFY(QFile::setPermissions(Dir->path(), readable | traversable | QFileDevice::WriteOwner));
    QVERIFY(asExpected);
    // Only the refused case must keep the hand-written bytes; the control row has written "outro".
    if (!folderWritable) {
        QCOMPARE(readAll(path()), kHandWritten);
    }
    // Neither the refused nor the successful write may leave another file in the folder.
    QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ExportarDFe.ini"});
}

QTEST_GUILESS_MAIN(tst_PrivateProfile)
#include "tst_privateprofile.moc"
