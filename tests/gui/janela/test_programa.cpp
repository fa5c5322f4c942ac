// The program chooses the window only when there is a display; the skins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "JanelaTeste.h"
#include "Skins.h"

using namespace janelateste;

namespace {

// Starting with neither DISPLAY nor WAYLAND_DISPLAY set must behave exactly like an explicit
// --headless run: the same exit code, standard output and standard error, case by case.
TEST(Programa, WithoutADisplayItIsExactlyTheHeadlessRun) {
  appteste::TEmpresaTeste e(appteste::ComPfx());
  struct Caso {
    std::string competencia;
    int codigo;
    std::string mensagem;
  };
  // The period flag types the period as a user would: with or without its dash.
  for (const auto& c :
       std::vector<Caso>{{"2021-13", 2, " Mês inválido! "}, {"2021-08", 0, ""}, {"202108", 0, ""}}) {
    SCOPED_TRACE(c.competencia);
    const std::string args = " --schemas " + appteste::Citar(TAVO_SCHEMAS_DIR) + " 2 " +
                             appteste::Citar(e.pasta) + " usuario 12 --competencia " + c.competencia;
    const std::string programa = appteste::Binario("src/tavo-reinf");
    // env -u removes both display variables for the child process only.
    const auto semTela = teste::RodarComando("env -u DISPLAY -u WAYLAND_DISPLAY " + programa + args);
    const auto console = teste::RodarComando(programa + " --headless" + args);
    EXPECT_EQ(semTela.codigo, c.codigo);
    EXPECT_EQ(semTela.codigo, console.codigo);
    EXPECT_EQ(semTela.out, console.out);
    EXPECT_EQ(semTela.err, console.err);
    if (!c.mensagem.empty()) {
      EXPECT_NE(semTela.err.find(c.mensagem), std::string::npos) << semTela.err;
    }
  }
}

// ArquivoSkin gives a path only for a plain name that exists as a .qss file in TAVO_SKINS_DIR.
// Otherwise it returns empty, and AplicarSkin loads the built-in :/skins/Blue.qss resource. That
// fallback covers relative and absolute paths, an empty name and unknown names.
TEST(Skins, TheUsersSkinFromTheFolderOrTheBuiltInLook) {
  auto& app = Aplicacao();
  const QByteArray antes = qgetenv("TAVO_SKINS_DIR");
  qputenv("TAVO_SKINS_DIR", TAVO_SOURCE_DIR "/src/gui/skins");
  const QString caramel = QDir(TAVO_SOURCE_DIR "/src/gui/skins").filePath("Caramel.qss");
  struct Caso {
    std::string nome;
    QString arquivo;
  };
  for (const auto& c : std::vector<Caso>{{"Caramel", caramel},
                                         {"Blue", ""},
                                         {"", ""},
                                         {"Inexistente", ""},
                                         {"../skins/Caramel", ""},  // not a plain name: never a path
                                         {"/etc/passwd", ""}}) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(gui::ArquivoSkin(c.nome), c.arquivo);
    gui::AplicarSkin(app, c.nome);
    // The expected stylesheet is read from the same source: the folder file, or the resource when
    // the path is empty.
    QFile f(c.arquivo.isEmpty() ? ":/skins/Blue.qss" : c.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(app.styleSheet(), QString::fromUtf8(f.readAll()));
  }
  // The stylesheet and the variable are restored for later tests in the same process. isNull tells
  // an unset variable from one set to an empty value.
  app.setStyleSheet({});
  if (antes.isNull())
    qunsetenv("TAVO_SKINS_DIR");
  else
    qputenv("TAVO_SKINS_DIR", antes);
}

}  // namespace
