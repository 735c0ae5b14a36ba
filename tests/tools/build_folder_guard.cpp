// Every test of the programs beside Vesk works in folders of its own: the build's program folder,
// from which the programs are copied and started, is as the test found it when it ends. A
// vesk-setup started there would leave its settings file (vesk.ini, naming a database in a
// temporary folder that goes with the test) for every program started from there afterwards.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

namespace {

// Each entry of the folder (hidden ones too) with its size and last change.
QMap<QString, QString> entriesOf(const QString& folder) {
    QMap<QString, QString> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        entries.insert(info.fileName(), QStringLiteral("%1 bytes, changed %2")
                                            .arg(info.size())
                                            .arg(info.lastModified().toString(Qt::ISODateWithMs)));
    }
    return entries;
}

class BuildFolderAsFound : public ::testing::Environment {
  public:
    void SetUp() override { before_ = entriesOf(folder()); }
    void TearDown() override {
        const QMap<QString, QString> after = entriesOf(folder());
        QStringList changed;
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (before_.value(it.key()) != it.value())
                changed << it.key() + (before_.contains(it.key()) ? " (changed)" : " (new)");
        }
        for (auto it = before_.begin(); it != before_.end(); ++it) {
            if (!after.contains(it.key()))
                changed << it.key() + " (gone)";
        }
        EXPECT_TRUE(changed.isEmpty())
            << "the tests changed the build's program folder " << folder().toStdString() << ": "
            << changed.join(QStringLiteral(", ")).toStdString();
    }

  private:
    static QString folder() { return QFileInfo(QStringLiteral(VESK_SETUP_PROGRAM)).absolutePath(); }
    QMap<QString, QString> before_;
};

[[maybe_unused]] ::testing::Environment* const kBuildFolderAsFound =
    ::testing::AddGlobalTestEnvironment(new BuildFolderAsFound);

}  // namespace
