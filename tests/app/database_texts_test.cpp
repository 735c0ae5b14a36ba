// The database layer's words that reach a user come in the user's language, German or
// Spanish, on the screens that show them: the start's box over a file that is no database, the
// box of a day's note that can't be saved while another workstation writes, and the box of an
// appointment whose save can't check for collisions while another workstation holds the file.
// The other workstation is a second process of this test program.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "app/program_start.h"
#include "calendar/start_view.h"
#include "core/texts.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/file_barrier.h"
#include "support/test_process.h"

namespace {

constexpr const char* kHeldDatabase = "VESK_DB_TEXTS_DATABASE";
constexpr const char* kHolderSync = "VESK_DB_TEXTS_SYNC";
constexpr const char* kHolderHold = "VESK_DB_TEXTS_HOLD";

// The other workstation: holds the file ("exclusive") or its write lock ("write") until the
// test releases it.
TEST(DatabaseTextsProcess, HoldsTheDatabase) {
    const QString path = qEnvironmentVariable(kHeldDatabase);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of the tests below";
    const QString sync = qEnvironmentVariable(kHolderSync);
    const bool exclusive = qEnvironmentVariable(kHolderHold) == QLatin1String("exclusive");
    db::Database database;
    database.open(path, exclusive ? db::OpenMode::Exclusive : db::OpenMode::Shared);
    if (!exclusive)
        database.beginTrans();
    touch(sync + QStringLiteral("/held"));
    waitFor(sync + QStringLiteral("/release"));
    if (!exclusive)
        database.rollback();
    database.close();
}

// The words of each language, and the English ones that must not show instead.
struct LayerWords {
    const char* language;
    const char* notADatabase;   // 3343
    const char* heldByAnother;  // 3260
    const char* locked;         // 3218
};
constexpr LayerWords kWords[] = {
    {"DE", "Nicht erkanntes Datenbankformat", "zurzeit von einem anderen Arbeitsplatz gesperrt",
     "Aktualisieren nicht möglich; zurzeit gesperrt."},
    {"SP", "Formato de base de datos no reconocido",
     "bloqueado en este momento por otro puesto de trabajo",
     "No se pudo actualizar; bloqueado en este momento."},
};
void PrintTo(const LayerWords& words, std::ostream* out) {
    *out << words.language;
}
constexpr const char* kEnglishWords[] = {"Unrecognized database format", "Couldn't update",
                                         "Could not update"};

class DatabaseTexts : public RunningProgram, public ::testing::WithParamInterface<LayerWords> {
  protected:
    void TearDown() override {
        if (holder_.running())
            release();
        RunningProgram::TearDown();
        db::Database::setBusyTimeout(busyTimeout_);
    }
    QString language() const { return QString::fromLatin1(GetParam().language); }
    QString database() const { return dir_.filePath(QStringLiteral("vesk.mdb")); }

    // The program started; its connection waits for another workstation only briefly.
    void startWaitingBriefly() {
        db::Database::setBusyTimeout(200);
        start(language());
    }
    // The other workstation holds the file or its write lock until release().
    void hold(const char* how) {
        ASSERT_TRUE(sync_.isValid());
        holder_.setVariable(kHeldDatabase, database());
        holder_.setVariable(kHolderSync, sync_.path());
        holder_.setVariable(kHolderHold, QString::fromLatin1(how));
        ASSERT_TRUE(holder_.start());
        waitFor(sync_.filePath(QStringLiteral("held")));
    }
    void release() {
        touch(sync_.filePath(QStringLiteral("release")));
        EXPECT_TRUE(holder_.passes(60000));
    }

    // Answers every box with its default button and keeps its text.
    class Boxes : public ui::PromptBackend {
      public:
        Boxes() : previous_(ui::promptBackend()) { ui::setPromptBackend(this); }
        ~Boxes() override { ui::setPromptBackend(previous_); }
        Boxes(const Boxes&) = delete;
        Boxes& operator=(const Boxes&) = delete;
        ui::PromptAnswer show(const ui::PromptRequest& request) override {
            texts << request.text;
            return ui::PromptAnswer{request.defaultButton, {}, false};
        }
        QStringList texts;

      private:
        ui::PromptBackend* previous_;
    };

    // The boxes shown tell it in the language's words, none of them English.
    static void expectTold(const Boxes& boxes, const char* words) {
        ASSERT_FALSE(boxes.texts.isEmpty()) << "no box told it";
        for (const QString& shown : boxes.texts) {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(words))) << shown.toStdString();
            for (const char* english : kEnglishWords)
                EXPECT_FALSE(shown.contains(QLatin1String(english))) << shown.toStdString();
        }
    }

    const int busyTimeout_ = db::Database::busyTimeout();
    QTemporaryDir sync_;
    TestProcess holder_{QStringLiteral("DatabaseTextsProcess.HoldsTheDatabase")};
};

TEST_P(DatabaseTexts, AFileThatIsNoDatabaseIsToldAtTheStart) {
    core::setTextLanguage(language());
    QFile file(database());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    QFile settings(dir_.filePath(QStringLiteral("vesk.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("DBname=vesk.mdb\r\n");
    settings.close();
    calendar::InstallStartView();
    Boxes boxes;
    app::RunMain();
    expectTold(boxes, GetParam().notADatabase);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(database()));
    EXPECT_TRUE(settings::frmVorgabenLoaded());
}

TEST_P(DatabaseTexts, ADayNoteThatCantBeSavedWhileAnotherWorkstationWritesIsTold) {
    startWaitingBriefly();
    calendar::FrmTerminliste& w = calendarWindow();
    QTest::mouseClick(w.lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(w.tbTagesnotiz->isVisible());
    QTest::keyClicks(w.tbTagesnotiz, QStringLiteral("Closed at 3"));
    hold("write");
    Boxes boxes;
    QTest::keyClick(w.tbTagesnotiz, Qt::Key_Escape);
    expectTold(boxes, GetParam().heldByAnother);
}

TEST_P(DatabaseTexts, AnAppointmentWhoseCheckAnotherWorkstationStopsIsTold) {
    startWaitingBriefly();
    editor::FrmTerminsuche& appointment = newAppointmentInTheFirstCell();
    ASSERT_TRUE(appointment.isVisible());
    hold("exclusive");
    Boxes boxes;
    QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
    expectTold(boxes, GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(Languages, DatabaseTexts, ::testing::ValuesIn(kWords),
                         [](const auto& info) { return std::string(info.param.language); });

}  // namespace
