/*
 * Tests the user name, the program's folders and the computer name. The Environment fixture saves
 * each variable before set changes it and restores all of them in TearDown, so a test may set the
 * same variable many times. The user name comes from the first of USER, LOGNAME and USERNAME that
 * holds a value.
 */
#include "platform/os/system_info.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QtGlobal>
#include <tuple>
#include <vector>

#include "platform/os/folders.h"

namespace {

// Sets environment variables for the test and restores them afterwards.
class Environment : public ::testing::Test {
  protected:
    void set(const char* name, const QByteArray& value) {
        // The old value and whether it was set are saved before the change, so TearDown can tell
        // an empty variable from a missing one.
        saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
        // A null QByteArray removes the variable; an empty but non-null one sets it to the empty
        // string.
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    void TearDown() override {
        // Restoring in reverse means a variable set several times ends with the value it had
        // before its first set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            const auto& [name, value, wasSet] = *it;
            wasSet ? qputenv(name, value) : qunsetenv(name);
        }
    }

  private:
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

TEST_F(Environment, UserNameFromTheFirstVariableThatIsSet) {
    struct Case {
        QByteArray user;
        QByteArray logname;
        QByteArray username;
        const char* expected;
    };
    // The third case shows that a variable set to the empty string is passed over like one not
    // set.
    const Case cases[] = {
        {"mrossi", "other", "third", "mrossi"},
        {QByteArray(), "mrossi", "third", "mrossi"},
        {"", "", "praxis", "praxis"},
        {QByteArray(), QByteArray(), QByteArray(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        set("USER", c.user);
        set("LOGNAME", c.logname);
        set("USERNAME", c.username);
        EXPECT_EQ(os::userName(), QString::fromUtf8(c.expected));
    }
}

TEST(Folders, EndInASeparator) {
    EXPECT_TRUE(os::programFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(os::tempFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(os::autostartFolder().endsWith(QStringLiteral("/autostart/")));
    EXPECT_EQ(os::withTrailingSlash(QStringLiteral("/srv/x")), QStringLiteral("/srv/x/"));
    EXPECT_EQ(os::withTrailingSlash(QStringLiteral("/srv/x/")), QStringLiteral("/srv/x/"));
    // An empty path stays empty instead of becoming a lone slash.
    EXPECT_EQ(os::withTrailingSlash(QString()), QString());
}

TEST(ComputerName, IsTheFullHostName) {
    EXPECT_EQ(os::computerName(), QSysInfo::machineHostName());
}

}  // namespace
