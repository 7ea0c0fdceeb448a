/*
 * Tests the connection settings dialog opened by TfrmConfigSQLServerConexao::ShowConfiguracao: its
 * layout and tab order, reading and saving the four settings, blank and unstorable values, Enter,
 * Esc and close, showing the password, and the connection test against two StandIn servers. Every
 * test runs the dialog through Abrir. Abrir registers a ModalAnswers handler that shows the
 * dialog, runs the test's operator on it and rejects it if it is still open. Message boxes raised
 * inside are answered by queued answers, and Modals->shown() records them after the dialog itself.
 * init creates fresh global ConfigIni and dtmZEVRIK objects over a new temporary directory, and
 * cleanup frees them, so no test sees another's file or connection.
 */
#include "CaptionFits.h"
#include "ModalAnswers.h"
#include "StandIn.h"

#include "app/uConfigSQLServerConexao.h"
#include "retail/dZevrik.h"
#include "settings/uConfig.h"
#include "widgets/TApplication.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Operador = std::function<void(TfrmConfigSQLServerConexao&)>;

// Returns an empty array when the file cannot be opened. The tests rely on this when they check
// that a file was written before comparing it.
QByteArray LerArquivo(const QString& ACaminho) {
    QFile arquivo(ACaminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace

class TstConfigSQLServerConexao : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void janela();
    void controles_data();
    void controles();
    void ordemDoTab();
    void abrirSemArquivoMostraCaixasVazias();
    void abrirMostraOArquivo();
    void caixaEmBrancoNaoGrava_data();
    void caixaEmBrancoNaoGrava();
    void gravarGuardaOTextoComoDigitado();
    void valorQueOArquivoNaoGuardaNaoGrava_data();
    void valorQueOArquivoNaoGuardaNaoGrava();
    void enterGravaEscCancela_data();
    void enterGravaEscCancela();
    void fecharNaoGrava();
    void mostrarSenha();
    void testarConexaoComSucesso_data();
    void testarConexaoComSucesso();
    void testarConexaoComFalha_data();
    void testarConexaoComFalha();

private:
    /// Runs ShowConfiguracao; AOperador drives the shown dialog, which is cancelled afterwards if still open.
    void Abrir(const Operador& AOperador);
    void Preencher(TfrmConfigSQLServerConexao& ADialogo, const QStringList& AValores);
    // A new path for each test, because init replaces Dir; init builds ConfigIni over this path.
    QString Arquivo() const { return Dir->filePath(QStringLiteral("ExportarDFe.ini")); }
    void GravarArquivo(const QStringList& AValores);

    std::unique_ptr<StandIn> Servidor;
    /// A named instance, reached as HOST\\INSTANCE as store settings name their server.
    std::unique_ptr<StandIn> Instancia;
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<ModalAnswers> Modals;
};

void TstConfigSQLServerConexao::initTestCase() {
    // Both servers live for the whole run; tests take the server name and login from them.
    Servidor = std::make_unique<StandIn>();
    Instancia = std::make_unique<StandIn>(StandIn::Login{}, StandIn::namedInstance(QStringLiteral("SQLEXPRESS")));
}

void TstConfigSQLServerConexao::init() {
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    // Globals the dialog uses, created anew for each test so that settings and connection state
    // never carry over.
    ConfigIni = new TConfigZEVRIK(Arquivo());
    dtmZEVRIK = new TdtmZEVRIK();
    Modals = std::make_unique<ModalAnswers>();
}

void TstConfigSQLServerConexao::cleanup() {
    // Freed in reverse order of init; Modals goes first, and Dir last, which deletes the written
    // file.
    Modals.reset();
    delete dtmZEVRIK;
    dtmZEVRIK = nullptr;
    delete ConfigIni;
    ConfigIni = nullptr;
    Dir.reset();
}

void TstConfigSQLServerConexao::Abrir(const Operador& AOperador) {
    QPointer<TfrmConfigSQLServerConexao> visto;
    // The handler runs when ShowConfiguracao opens its modal dialog. Capturing visto and AOperador
    // by reference works because ShowConfiguracao returns before Abrir does.
    Modals->handle([&](QDialog& ADialogo) {
        auto& dialogo = static_cast<TfrmConfigSQLServerConexao&>(ADialogo);
        visto = &dialogo;
        // QCOMPARE and QVERIFY return from the function they are in when they fail. Inside an
        // immediately invoked lambda, that return leaves only the lambda, so the handler still
        // reaches its own int return, and the failure is still recorded.
        [&] { QCOMPARE(frmConfigSQLServerConexao, &dialogo); }();
        dialogo.show();
        // Activating the dialog and waiting for it makes focus and key events reach it, which the
        // focus and keyboard tests need.
        QApplication::setActiveWindow(&dialogo);
        [&] { QVERIFY(QTest::qWaitForWindowActive(&dialogo)); }();
        AOperador(dialogo);
        // Operators that close the dialog themselves, through Gravar, Cancelar, Enter or Esc,
        // leave it hidden, so only the others get the reject; the returned result is whatever the
        // dialog ended with.
        if (dialogo.isVisible()) {
            dialogo.reject();
        }
        return dialogo.result();
    });
    // Blocks until the handler returns.
    TfrmConfigSQLServerConexao::ShowConfiguracao();
    [&] {
        QVERIFY(Modals->allAnswered());
        // The QPointer turns null only when the dialog object is deleted, so this check proves
        // that ShowConfiguracao frees the dialog as well as clearing the global.
        QVERIFY2(visto.isNull(), "the dialog is freed once it has closed");
        QCOMPARE(frmConfigSQLServerConexao, nullptr);
    }();
}

// Values go in the order server, database, user, password; AValores must hold at least four
// entries, and GravarArquivo uses the same order.
void TstConfigSQLServerConexao::Preencher(TfrmConfigSQLServerConexao& ADialogo, const QStringList& AValores) {
    ADialogo.edtServidor->setText(AValores.at(0));
    ADialogo.edtBancoDados->setText(AValores.at(1));
    ADialogo.edtUsuario->setText(AValores.at(2));
    ADialogo.edtSenha->setText(AValores.at(3));
}

void TstConfigSQLServerConexao::GravarArquivo(const QStringList& AValores) {
    // Writes through the settings object, so the file exists with these values before the dialog
    // opens.
    ConfigIni->SetServidor(AValores.at(0));
    ConfigIni->SetBancoDados(AValores.at(1));
    ConfigIni->SetUsuario(AValores.at(2));
    ConfigIni->SetSenha(AValores.at(3));
}

void TstConfigSQLServerConexao::janela() {
    Abrir([](TfrmConfigSQLServerConexao& ADialogo) {
        QCOMPARE(ADialogo.windowTitle(), QStringLiteral("Configurar Conexão SQL Server"));
        QCOMPARE(ADialogo.size(), QSize(381, 299));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(ADialogo.minimumSize(), ADialogo.maximumSize());
        QVERIFY(ADialogo.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!ADialogo.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!ADialogo.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(ADialogo.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(ADialogo.font().pointSize(), 8);
        const QPoint centro = QGuiApplication::primaryScreen()->geometry().center();
        const QPoint desvio = ADialogo.frameGeometry().center() - centro;
        // Centred on the primary screen within two pixels, which leaves room for rounding of the
        // frame.
        QVERIFY(qAbs(desvio.x()) <= 2 && qAbs(desvio.y()) <= 2);
        QVERIFY(ADialogo.btnGravar->isDefault());
        QVERIFY(!ADialogo.btnCancelar->isDefault());
        QCOMPARE(ADialogo.btnTestarConexao->focusPolicy(), Qt::NoFocus);
        QCOMPARE(ADialogo.edtSenha->echoMode(), QLineEdit::Password);
        QVERIFY(!ADialogo.ckbMostrarSenha->isChecked());
        for (QLabel* label : {ADialogo.Label1, ADialogo.Label2, ADialogo.Label3, ADialogo.Label4}) {
            // No label passes focus to a box.
            QCOMPARE(label->buddy(), nullptr);
        }
        // Focus starts in the server box.
        QCOMPARE(QApplication::focusWidget(), ADialogo.edtServidor);
    });
}

void TstConfigSQLServerConexao::controles_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QRect>("lugar");

    // Rectangles are relative to each control's parent, which is why the buttons sit at y 3. A
    // width and height of -1 mark a label, where only the top-left corner is compared.
    QTest::newRow("pnlBotton") << "pnlBotton" << QString() << QRect(0, 263, 381, 36);
    QTest::newRow("btnGravar") << "btnGravar"
                               << "Gravar" << QRect(172, 3, 100, 30);
    QTest::newRow("btnCancelar") << "btnCancelar"
                                 << "Cancelar" << QRect(278, 3, 100, 30);
    QTest::newRow("btnTestarConexao") << "btnTestarConexao"
                                      << "Testar conexão" << QRect(3, 3, 100, 30);
    QTest::newRow("Label1") << "Label1"
                            << "Servidor" << QRect(58, 35, -1, -1);
    QTest::newRow("edtServidor") << "edtServidor" << QString() << QRect(58, 51, 266, 21);
    QTest::newRow("Label2") << "Label2"
                            << "Banco de dados" << QRect(58, 78, -1, -1);
    QTest::newRow("edtBancoDados") << "edtBancoDados" << QString() << QRect(58, 94, 266, 21);
    QTest::newRow("Label3") << "Label3"
                            << "Usuário" << QRect(58, 121, -1, -1);
    QTest::newRow("edtUsuario") << "edtUsuario" << QString() << QRect(58, 137, 266, 21);
    QTest::newRow("Label4") << "Label4"
                            << "Senha" << QRect(58, 164, -1, -1);
    QTest::newRow("edtSenha") << "edtSenha" << QString() << QRect(58, 180, 266, 21);
    QTest::newRow("ckbMostrarSenha") << "ckbMostrarSenha"
                                     << "Mostrar a senha" << QRect(58, 207, 97, 17);
}

void TstConfigSQLServerConexao::controles() {
    QFETCH(QString, nome);
    QFETCH(QString, texto);
    QFETCH(QRect, lugar);
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        auto* controle = ADialogo.findChild<QWidget*>(nome);
        QVERIFY(controle != nullptr);
        // Labels size themselves to their text: only their place counts.
        if (lugar.width() < 0) {
            QCOMPARE(controle->pos(), lugar.topLeft());
        } else {
            QCOMPARE(controle->geometry(), lugar);
        }
        // Captions are compared for buttons, the check box included, and for labels; line edits
        // are only checked for their place.
        if (auto* botao = qobject_cast<QAbstractButton*>(controle)) {
            QCOMPARE(botao->text(), texto);
            // The whole caption shows in the fixed size.
            QVERIFY(CaptionFits(*botao));
        } else if (auto* label = qobject_cast<QLabel*>(controle)) {
            QCOMPARE(label->text(), texto);
        }
    });
}

void TstConfigSQLServerConexao::ordemDoTab() {
    Abrir([this](TfrmConfigSQLServerConexao& ADialogo) {
        QStringList ordem;
        // Seven Tabs starting from the server box visit six controls and wrap back to it;
        // btnTestarConexao never appears because it takes no focus.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ordem << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(ordem, QStringList({"edtBancoDados", "edtUsuario", "edtSenha", "ckbMostrarSenha", "btnGravar",
                                     "btnCancelar", "edtServidor"}));
        // A click on the test button leaves the focus where it was.
        ADialogo.edtUsuario->setFocus();
        // The fault makes the connection test fail, so an error box appears and the queued Ok
        // answers it. clearFaults restores the server for the tests that follow.
        Servidor->setFault(QStringLiteral("refuse_login"));
        Modals->answer(QMessageBox::Ok);
        QTest::mouseClick(ADialogo.btnTestarConexao, Qt::LeftButton);
        Servidor->clearFaults();
        QCOMPARE(QApplication::focusWidget(), ADialogo.edtUsuario);
    });
}

void TstConfigSQLServerConexao::abrirSemArquivoMostraCaixasVazias() {
    Abrir([](TfrmConfigSQLServerConexao& ADialogo) {
        for (QLineEdit* edit : {ADialogo.edtServidor, ADialogo.edtBancoDados, ADialogo.edtUsuario, ADialogo.edtSenha}) {
            QCOMPARE(edit->text(), QString());
        }
    });
    // Opening and cancelling without saving creates no file.
    QVERIFY(!QFile::exists(Arquivo()));
}

void TstConfigSQLServerConexao::abrirMostraOArquivo() {
    // The backslash in the server name, the accented user name and the symbols in the password
    // must come back exactly as stored.
    GravarArquivo({"srv\\SQL", "KVORA", "usuário", "s3nh@"});
    Abrir([](TfrmConfigSQLServerConexao& ADialogo) {
        QCOMPARE(ADialogo.edtServidor->text(), QStringLiteral("srv\\SQL"));
        QCOMPARE(ADialogo.edtBancoDados->text(), QStringLiteral("KVORA"));
        QCOMPARE(ADialogo.edtUsuario->text(), QStringLiteral("usuário"));
        QCOMPARE(ADialogo.edtSenha->text(), QStringLiteral("s3nh@"));
    });
}

void TstConfigSQLServerConexao::caixaEmBrancoNaoGrava_data() {
    QTest::addColumn<QStringList>("valores");
    QTest::addColumn<QString>("mensagem");

    // A box counts as blank when it is empty or holds only spaces, tabs or control characters.
    // Each row expects the message for the first blank box, in the order server, database, user,
    // password.
    QTest::newRow("servidor") << QStringList{"", "db", "user", "pwd"}
                              << "Informe o nome do Servidor de banco de dados!";
    QTest::newRow("banco de dados") << QStringList{"srv", " \t ", "user", "pwd"} << "Informe o nome do Banco de dados!";
    QTest::newRow("usuario") << QStringList{"srv", "db", QStringLiteral("\x01 \x1f"), "pwd"}
                             << "Informe o nome do usuário de acesso ao banco de dados!";
    QTest::newRow("senha") << QStringList{"srv", "db", "user", "   "} << "Informe a senha de acesso ao banco de dados!";
    QTest::newRow("todas: a primeira") << QStringList{" ", " ", " ", " "}
                                       << "Informe o nome do Servidor de banco de dados!";
}

void TstConfigSQLServerConexao::caixaEmBrancoNaoGrava() {
    QFETCH(QStringList, valores);
    QFETCH(QString, mensagem);
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        Preencher(ADialogo, valores);
        ADialogo.edtSenha->setFocus();
        // One Ok is queued for the expected error box.
        Modals->answer(QMessageBox::Ok);
        QTest::keyClick(ADialogo.edtSenha, Qt::Key_Return);

        // Entry 0 is the dialog itself and entry 1 the error box; exactly two entries means
        // nothing else was shown.
        QCOMPARE(Modals->shown().size(), 2);
        QCOMPARE(Modals->shown().at(1).kind, QStringLiteral("ErrorBox"));
        QCOMPARE(Modals->shown().at(1).text, mensagem);
        QVERIFY(ADialogo.isVisible());
        QCOMPARE(ADialogo.edtServidor->text(), valores.at(0));
        QCOMPARE(ADialogo.edtSenha->text(), valores.at(3));
        // The boxes keep their text, and focus is back in the password box once the error box
        // closes.
        QCOMPARE(QApplication::focusWidget(), ADialogo.edtSenha);
    });
    QVERIFY2(!QFile::exists(Arquivo()), "nothing written, not even the boxes checked before");
}

void TstConfigSQLServerConexao::gravarGuardaOTextoComoDigitado() {
    int resultado = -1;
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        // Every box has leading or trailing spaces, which must be saved untouched.
        Preencher(ADialogo, {"  srv\\SQL  ", " KVORA", "sa ", " p w d "});
        QTest::mouseClick(ADialogo.btnGravar, Qt::LeftButton);
        QVERIFY(!ADialogo.isVisible());
        resultado = ADialogo.result();
    });
    // Gravar must accept the dialog as well as save.
    QCOMPARE(resultado, int(QDialog::Accepted));
    // Read back, the platform drops blanks around values: the file itself holds them, in the order written.
    QCOMPARE(LerArquivo(Arquivo()),
             QByteArray("[CONFIG]\r\nservidor=  srv\\SQL  \r\nBancoDados= KVORA\r\nUsuario=sa \r\nSenha= p w d \r\n"));
}

void TstConfigSQLServerConexao::valorQueOArquivoNaoGuardaNaoGrava_data() {
    QTest::addColumn<QStringList>("valores");
    QTest::addColumn<QString>("campo");

    // Each row puts a character into one box that the settings file cannot store. The expected
    // field is the first such box; the last row shows the database box being reported before the
    // user box.
    QTest::newRow("servidor") << QStringList{"srv Ω", "db", "user", "pwd"} << "Servidor";
    QTest::newRow("banco de dados") << QStringList{"srv", "KVORA 中", "user", "pwd"} << "Banco de dados";
    QTest::newRow("usuario, terceira caixa") << QStringList{"srv", "db", "usuário ∑", "pwd"} << "Usuário";
    QTest::newRow("senha") << QStringList{"srv", "db", "user", "senha😀"} << "Senha";
    QTest::newRow("duas: a primeira") << QStringList{"srv", "dbΩ", "userΩ", "pwd"} << "Banco de dados";
}

void TstConfigSQLServerConexao::valorQueOArquivoNaoGuardaNaoGrava() {
    QFETCH(QStringList, valores);
    QFETCH(QString, campo);
    // An earlier file is written, so the final check proves the file is left byte for byte
    // unchanged and not merely absent.
    GravarArquivo({"antigo", "KVORA", "sa", "segredo"});
    const QByteArray antes = LerArquivo(Arquivo());
    QVERIFY(!antes.isEmpty());
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        Preencher(ADialogo, valores);
        Modals->answer(QMessageBox::Ok);
        QTest::mouseClick(ADialogo.btnGravar, Qt::LeftButton);

        QCOMPARE(Modals->shown().size(), 2);
        QCOMPARE(Modals->shown().at(1).kind, QStringLiteral("ErrorBox"));
        QCOMPARE(Modals->shown().at(1).text,
                 QStringLiteral("O campo \"%1\" contém caracteres que não podem ser gravados no arquivo de "
                                "configuração!")
                     .arg(campo));
        QVERIFY(ADialogo.isVisible());
        QCOMPARE(ADialogo.edtUsuario->text(), valores.at(2));
    });
    QCOMPARE(LerArquivo(Arquivo()), antes);
}

void TstConfigSQLServerConexao::enterGravaEscCancela_data() {
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("grava");

    // addRow fills %s with the box name, so every box gets both an Enter row and an Esc row.
    for (const char* caixa : {"edtServidor", "edtBancoDados", "edtUsuario", "edtSenha"}) {
        QTest::addRow("Enter em %s", caixa) << caixa << int(Qt::Key_Return) << true;
        QTest::addRow("Esc em %s", caixa) << caixa << int(Qt::Key_Escape) << false;
    }
    // The keypad Enter key must save just as Return does.
    QTest::newRow("Enter no keypad") << "edtUsuario" << int(Qt::Key_Enter) << true;
    // Esc cancels even when the check box holds the focus.
    QTest::newRow("Esc na caixa de marcar") << "ckbMostrarSenha" << int(Qt::Key_Escape) << false;
}

void TstConfigSQLServerConexao::enterGravaEscCancela() {
    QFETCH(QString, caixa);
    QFETCH(int, tecla);
    QFETCH(bool, grava);
    // Earlier values a to d let the check tell a save from a cancel.
    GravarArquivo({"a", "b", "c", "d"});
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        Preencher(ADialogo, {"srv", "db", "user", "pwd"});
        auto* alvo = ADialogo.findChild<QWidget*>(caixa);
        alvo->setFocus();
        QTest::keyClick(alvo, Qt::Key(tecla));
        QVERIFY(!ADialogo.isVisible());
        QCOMPARE(ADialogo.result(), grava ? int(QDialog::Accepted) : int(QDialog::Rejected));
    });
    const QStringList esperado = grava ? QStringList{"srv", "db", "user", "pwd"} : QStringList{"a", "b", "c", "d"};
    QCOMPARE((QStringList{ConfigIni->GetServidor(), ConfigIni->GetBancoDados(), ConfigIni->GetUsuario(),
                          ConfigIni->GetSenha()}),
             esperado);
}

void TstConfigSQLServerConexao::fecharNaoGrava() {
    // Both ways of leaving are tried, the Cancelar button and closing the window, and neither may
    // create the file.
    for (const bool peloBotao : {true, false}) {
        Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
            Preencher(ADialogo, {"srv", "db", "user", "pwd"});
            if (peloBotao) {
                QTest::mouseClick(ADialogo.btnCancelar, Qt::LeftButton);
            } else {
                ADialogo.close();
            }
            QVERIFY(!ADialogo.isVisible());
            QCOMPARE(ADialogo.result(), int(QDialog::Rejected));
        });
        QVERIFY(!QFile::exists(Arquivo()));
    }
}

void TstConfigSQLServerConexao::mostrarSenha() {
    Abrir([](TfrmConfigSQLServerConexao& ADialogo) {
        QTest::keyClicks(ADialogo.edtSenha, QStringLiteral("segredo"));
        QCOMPARE(ADialogo.edtSenha->displayText(), QStringLiteral("*******"));
        // Clicks a point inside the check box; the password must then show as typed.
        QTest::mouseClick(ADialogo.ckbMostrarSenha, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(ADialogo.ckbMostrarSenha->isChecked());
        QCOMPARE(ADialogo.edtSenha->echoMode(), QLineEdit::Normal);
        QCOMPARE(ADialogo.edtSenha->displayText(), QStringLiteral("segredo"));
        // Space toggles the box back, and the password text is unchanged throughout.
        QTest::keyClick(ADialogo.ckbMostrarSenha, Qt::Key_Space);
        QVERIFY(!ADialogo.ckbMostrarSenha->isChecked());
        QCOMPARE(ADialogo.edtSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(ADialogo.edtSenha->displayText(), QStringLiteral("*******"));
        QCOMPARE(ADialogo.edtSenha->text(), QStringLiteral("segredo"));
    });
}

void TstConfigSQLServerConexao::testarConexaoComSucesso_data() {
    QTest::addColumn<bool>("nomeada");
    QTest::newRow("endereço e porta") << false;
    QTest::newRow("instância nomeada") << true;
}

void TstConfigSQLServerConexao::testarConexaoComSucesso() {
    QFETCH(bool, nomeada);
    // One row connects to the plain server and the other to the named instance; both must succeed.
    const StandIn& banco = nomeada ? *Instancia : *Servidor;
    // The file is written first, so the final comparison proves that testing the connection saves
    // nothing.
    GravarArquivo({"velho", "velho", "velho", "velho"});
    const QByteArray antes = LerArquivo(Arquivo());
    bool conectadoDuranteACaixa = false;
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        const StandIn::Login& login = banco.login();
        Preencher(ADialogo, {banco.server(), login.database, login.user, login.password});
        // Handles the next modal, the success box: it notes whether the connection is open while
        // the box is up, then accepts the box.
        Modals->handle([&](QDialog& ACaixa) {
            conectadoDuranteACaixa = dtmZEVRIK->sqlConexao.Connected();
            ACaixa.accept();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(ADialogo.btnTestarConexao, Qt::LeftButton);
        QVERIFY(ADialogo.isVisible());
        QTest::mouseClick(ADialogo.btnCancelar, Qt::LeftButton);
    });
    QCOMPARE(Modals->shown().size(), 2);
    QCOMPARE(Modals->shown().at(1).kind, QStringLiteral("InformationBox"));
    QCOMPARE(Modals->shown().at(1).text, QStringLiteral("Conexão efetuada com sucesso!"));
    // The connection is open while the message shows and closed once the test is done.
    QVERIFY(conectadoDuranteACaixa);
    QVERIFY(!dtmZEVRIK->sqlConexao.Connected());
    QCOMPARE(LerArquivo(Arquivo()), antes);
}

void TstConfigSQLServerConexao::testarConexaoComFalha_data() {
    QTest::addColumn<bool>("vazias");
    QTest::newRow("senha errada") << false;
    QTest::newRow("quatro caixas vazias") << true;
}

void TstConfigSQLServerConexao::testarConexaoComFalha() {
    QFETCH(bool, vazias);
    QString servidor;
    Abrir([&](TfrmConfigSQLServerConexao& ADialogo) {
        const StandIn::Login& login = Servidor->login();
        // In the empty case the server is empty, so the expected prefix names an empty server and
        // database.
        servidor = vazias ? QString() : Servidor->server();
        Preencher(ADialogo, vazias ? QStringList{"", "", "", ""}
                                   : QStringList{servidor, login.database, login.user, QStringLiteral("errada")});
        Modals->answer(QMessageBox::Ok);
        QTest::mouseClick(ADialogo.btnTestarConexao, Qt::LeftButton);
        QVERIFY(ADialogo.isVisible());
        QCOMPARE(ADialogo.edtSenha->text(), vazias ? QString() : QStringLiteral("errada"));
    });
    QCOMPARE(Modals->shown().size(), 2);
    QCOMPARE(Modals->shown().at(1).kind, QStringLiteral("ErrorBox"));
    // Only the prefix is fixed: the rest of the message is the connection error text, which
    // varies, so it is only required to be non-empty.
    const QString prefixo = QStringLiteral("Ocorreu o seguinte erro ao conectar a base de dados \"%1 - %2\": \r\r")
                                .arg(servidor, vazias ? QString() : Servidor->login().database);
    const QString texto = Modals->shown().at(1).text;
    QVERIFY2(texto.startsWith(prefixo) && texto.size() > prefixo.size(), qPrintable(texto));
    QVERIFY(!dtmZEVRIK->sqlConexao.Connected());
    // A failed test saves nothing and leaves no connection open.
    QVERIFY(!QFile::exists(Arquivo()));
}

int main(int argc, char** argv) {
    // The application object must exist before any widget the tests create.
    TApplication aplicacao(argc, argv);
    TstConfigSQLServerConexao teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_configsqlserverconexao.moc"
