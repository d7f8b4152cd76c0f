// Where the app finds its centre server: the [centre] section, the variables over it.

#include "centre/centre_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can't be used in a function
// that returns a value. The QFile flushes and closes as it goes out of scope, so the text is on
// disk before the caller loads the path. A second call with the same `dir` overwrites the first
// file.
QString write_file(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("quelvo_pro.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

TEST(CentreSettings, NoSectionAndNoVariablesMeansThisPcOnly) {
    QTemporaryDir dir;
    QStringList lines;
    const LineSink sink = [&lines](const QString& line) { lines << line; };
    EXPECT_FALSE(load_centre_settings(dir.filePath(QStringLiteral("missing.ini")),
                                      QProcessEnvironment(), sink));
    // A file that exists but has no [centre] section counts the same as a missing one.
    EXPECT_FALSE(
        load_centre_settings(write_file(dir, "[other]\nhost=db\n"), QProcessEnvironment(), sink));
    // Covers both loads above: a PC without a centre is a normal setup, so nothing is logged.
    EXPECT_TRUE(lines.isEmpty());
}

TEST(CentreSettings, VariablesGoOverTheFileAndAPasswordIsNeverTaken) {
    QTemporaryDir dir;
    const QString path = write_file(dir,
                                    "[centre]\nhost=server.lan\nport=5433\ndatabase=quelvo\n"
                                    "user=quelvo_app\nsslmode=require\nname=Room 4\npc=PC-12\n"
                                    "password=hunter2\n");
    // Starts empty, so QUELVO_CENTRE_* variables set on the machine running the tests can't change
    // the result.
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUELVO_CENTRE_PC"), QStringLiteral("PC-99"));
    env.insert(QStringLiteral("QUELVO_CENTRE_PORT"), QStringLiteral("6000"));
    QStringList lines;
    const auto settings =
        load_centre_settings(path, env, [&lines](const QString& line) { lines << line; });
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->host, QStringLiteral("server.lan"));
    // The file says 5433 and the variable 6000: the variable wins. The host has no variable here,
    // so the file's value stands.
    EXPECT_EQ(settings->port, 6000);
    EXPECT_EQ(settings->sslmode, QStringLiteral("require"));
    EXPECT_EQ(settings->centre_name, QStringLiteral("Room 4"));
    EXPECT_EQ(settings->pc_name, QStringLiteral("PC-99"));
    // The password costs one warning, not the settings; the warning must not repeat its value.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[WARN] The password in ")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(settings->describe().contains(QStringLiteral("hunter2")));
}

TEST(CentreSettings, AVariableAloneNamesAServerAndBadValuesAreRefused) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUELVO_CENTRE_HOST"), QStringLiteral("10.0.0.5"));
    // No file path and no sink: the host variable is enough, and the rest comes from defaults.
    const auto settings = load_centre_settings({}, env, {});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->port, 5432);
    EXPECT_EQ(settings->user, QStringLiteral("quelvo_app"));
    // The default name may differ between machines, so only its presence is checked.
    EXPECT_FALSE(settings->pc_name.isEmpty());

    // One bad value at a time over a host that loads by itself, so the refusal can only come from
    // that value: "54x" is not a number, 70000 is above the highest port, 65535, and "sometimes"
    // is no sslmode of libpq.
    for (const auto& [name, value] :
         {std::pair{"QUELVO_CENTRE_PORT", "54x"}, std::pair{"QUELVO_CENTRE_PORT", "70000"},
          std::pair{"QUELVO_CENTRE_SSLMODE", "sometimes"}}) {
        QProcessEnvironment bad = env;
        bad.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        QStringList lines;
        EXPECT_FALSE(
            load_centre_settings({}, bad, [&lines](const QString& line) { lines << line; }))
            << name << "=" << value;
        // A bad value gives no settings and one error line, not a silent return to the default
        // such as port 5432.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[ERROR] The centre server's ")));
    }
}

}  // namespace
}  // namespace quelvo
