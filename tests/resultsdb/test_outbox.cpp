// What needs no database server: the kept rows and their files, the
// connections refused before they are tried, a server that is not there,
// and the player's start-up check of a database.
#include "app/class_results_text.h"
#include "app/language.h"
#include "app/launcher.h"
#include "core/results.h"
#include "resultsdb/sending.h"
#include "support/qt_support.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace taleplay;
using namespace taleplay::resultsdb;
using taleplay::testing::TempFolder;

namespace {

Unsent sample(std::string id, std::int64_t time) {
    Unsent row;
    row.id = std::move(id);
    row.connection = "service=school";
    row.time = time;
    row.login = "anna";
    row.computer = "room5-pc03";
    row.game = "квест";
    row.mark = 5;
    row.version = "0123456789abcdef";
    return row;
}

// A port of 127.0.0.1 where nothing listens.
int closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), n);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

} // namespace

TEST(Outbox, ARowKeepsAnyTextAndAnythingElseIsNoRow) {
    Unsent odd = sample(newId(), 1715931725);
    odd.login = std::string(200, 'x') + "%0A\r\n";
    odd.game = "Квест \"Дом\" 'x'; DROP TABLE taleplay.results; --";
    odd.computer = "pc\\1 %25";
    Unsent back;
    ASSERT_TRUE(rowFromText(rowText(odd), back));
    EXPECT_EQ(back.login, odd.login);
    EXPECT_EQ(back.game, odd.game);
    EXPECT_EQ(back.computer, odd.computer);
    EXPECT_EQ(back.time, odd.time);
    EXPECT_EQ(back.mark, 5);

    const std::string whole = rowText(sample("3f1c2b4a-0d5e-4f60-8a7b-9c0d1e2f3a4b", 1));
    auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string t = whole;
        return t.replace(t.find(from), from.size(), to);
    };
    for (const std::string& damaged : {
             whole.substr(0, whole.size() - 1),                 // cut short
             replaced("mark 5", "mark 3"),                      // no mark of ours
             replaced("id 3f1c", "id 3F1C"),                    // no id we make
             replaced("time 1\n", "time -1\n"),                 // no time
             replaced("login anna", "login an%2na"),            // no escape
             replaced("login anna\n", "login anna\nlogin b\n"), // said twice
             replaced("version 0123456789abcdef\n", ""),        // a field missing
             replaced("taleplay result 1", "taleplay result 2"),
         }) {
        Unsent row;
        EXPECT_FALSE(rowFromText(damaged, row)) << damaged;
    }
}

TEST(Outbox, KeepsForThePupilAloneListsOldestFirstAndForgets) {
    TempFolder dir;
    const Outbox outbox(dir.str() + "/share/taleplay/results/unsent/");
    std::string why;
    const Unsent later = sample(newId(), 200), earlier = sample(newId(), 100);
    ASSERT_TRUE(outbox.keep(later, why)) << why;
    ASSERT_TRUE(outbox.keep(earlier, why)) << why;
    EXPECT_NE(later.id, earlier.id);
    // What a crash leaves: a row half written, and a file of no row.
    dir.write("share/taleplay/results/unsent/." + newId() + ".new", "taleplay result 1\nid ");
    dir.write("share/taleplay/results/unsent/" + newId() + ".row", "not a row\n");

    Outbox::Listing listed = outbox.list();
    ASSERT_EQ(listed.rows.size(), 2u);
    EXPECT_EQ(listed.rows[0].id, earlier.id);
    EXPECT_EQ(listed.rows[1].id, later.id);
    EXPECT_EQ(listed.damaged.size(), 1u);

    struct stat st;
    ASSERT_EQ(::stat(outbox.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((outbox.folder() + later.id + ".row").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    outbox.forget(earlier.id);
    outbox.forget(earlier.id); // gone already: no matter
    outbox.forget("../../escape");
    listed = outbox.list();
    ASSERT_EQ(listed.rows.size(), 1u);
    EXPECT_EQ(listed.rows[0].id, later.id);

    // A folder that cannot be made: said, nothing kept.
    dir.write("file", "");
    EXPECT_FALSE(Outbox(dir.str() + "/file/unsent").keep(later, why));
    EXPECT_NE(why.find("file"), std::string::npos);
}

TEST(Connection, WhatIsADatabaseAndWhichAreRefused) {
    struct Case {
        const char* text;
        bool database;
        Refusal refusal;
    };
    for (const Case& c : {
             Case{"/srv/results/5b", false, Refusal::None},
             Case{"Service=school", false, Refusal::None},
             Case{"postgresql://db.school.example/results", true, Refusal::None},
             Case{"postgres://taleplay_pupil@db/results?sslmode=require", true, Refusal::None},
             Case{"service=school", true, Refusal::None},
             Case{"postgresql://taleplay_pupil:secret@db/results", true, Refusal::Password},
             Case{"postgresql://db/results?password=secret", true, Refusal::Password},
             Case{"service=school password=secret", true, Refusal::Password},
             Case{"postgresql://db/results?no_such_option=1", true, Refusal::NotUnderstood},
             Case{"service='school", true, Refusal::NotUnderstood},
         }) {
        EXPECT_EQ(results::isDatabase(c.text), c.database) << c.text;
        if (c.database) {
            EXPECT_EQ(check(c.text).refusal, c.refusal) << c.text;
        }
    }
    // Refused, it is never tried.
    Connection refused("postgresql://u:secret@127.0.0.1:1/results");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.problem().find("secret"), std::string::npos);
}

TEST(Sending, ARowForAServerThatIsNotThereWaitsSaysWhyAndGoesNowhereElse) {
    TempFolder dir;
    const Outbox outbox(dir.str() + "/unsent");
    std::string why;
    // Kept together, as after a school moved its database: each row waits
    // with its own database's reason.
    const std::pair<std::string, std::string> cases[] = {
        {"postgresql://taleplay_pupil@127.0.0.1:" + std::to_string(closedPort()) + "/school",
         "127.0.0.1"},
        {"postgresql://taleplay_pupil@no-such-host.invalid/school", "no-such-host.invalid"},
    };
    std::vector<std::string> ids;
    for (const auto& [connection, named] : cases) {
        Unsent row = sample(newId(), 1);
        row.connection = connection;
        ASSERT_TRUE(outbox.keep(row, why));
        ids.push_back(row.id);
    }
    const Delivery d = sendKept(outbox, {std::chrono::seconds(5)});
    EXPECT_TRUE(d.sent.empty());
    EXPECT_EQ(d.waiting, 2u);
    EXPECT_FALSE(d.problem.empty());
    EXPECT_EQ(d.problem.find('\n'), std::string::npos) << d.problem;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(d.why.count(ids[i]), 1u);
        EXPECT_NE(d.why.at(ids[i]).find(cases[i].second), std::string::npos) << d.why.at(ids[i]);
        EXPECT_EQ(d.why.at(ids[i]).find(cases[1 - i].second), std::string::npos)
            << d.why.at(ids[i]);
    }
    EXPECT_EQ(outbox.list().rows.size(), 2u);
}

TEST(Sending, AServerThatNeverAnswersIsGivenUpInTimeInThePlayersLanguage) {
    // Listening, never answering: a host whose firewall swallows the packets
    // looks the same to a client that waits for the server's first word.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), n), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &n);
    Unsent row = sample(newId(), 1);
    row.connection = "postgresql://taleplay_pupil@127.0.0.1:" + std::to_string(ntohs(a.sin_port)) +
                     "/school?connect_timeout=1";
    const Delivery d = send({row}, nullptr);
    ::close(silent);
    EXPECT_EQ(d.waiting, 1u);
    launch::useLanguage(launch::Language::Russian);
    const std::string said = launch::databaseProblem(d.problem);
    launch::useLanguage(launch::Language::English);
    EXPECT_EQ(said, "сервер не ответил вовремя") << d.problem;
}

TEST(Launcher, ADatabaseIsCheckedWithoutTheNetworkAndNeverShown) {
    TempFolder dir;
    std::map<std::string, std::string> env{{"HOME", dir.str()}};
    auto read = [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    // Reachable or not, a good connection is no reason to stop the game.
    env[results::kVariable] = "postgresql://taleplay_pupil@no-such-host.invalid/school";
    EXPECT_EQ(launch::checkResultsFolder(read), std::nullopt);

    env[results::kVariable] = "postgresql://taleplay_pupil:secret@db/school";
    const auto refused = launch::checkResultsFolder(read);
    ASSERT_TRUE(refused);
    const std::string said = launch::translate(refused->problem);
    EXPECT_NE(said.find("password"), std::string::npos) << said;
    EXPECT_EQ(said.find("secret"), std::string::npos) << said;
    EXPECT_EQ(refused->folder, dir.str() + "/.local/share/taleplay/results/");
}

TEST(ClassListCommand, WhatListsNoClassIsRefusedBeforeTheDatabase) {
    TempFolder dir;
    dir.write("empty.txt", "");
    dir.write("class.txt", "anna\tАнна\r\n");
    // Nothing listens there: a refusal comes before any connection.
    const QString db =
        QStringLiteral("postgresql://taleplay_admin@127.0.0.1:%1/school").arg(closedPort());
    const struct {
        QString className, file;
        const char* said;
    } cases[] = {
        {"5b", "empty.txt", "lists no pupil"},
        {"5b", "absent.txt", "cannot be read"},
        {"", "class.txt", "classlist takes DATABASE CLASS FILE"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(RESULTS_DB_COMMAND,
                {"classlist", db, c.className, QString::fromStdString(dir.str() + "/") + c.file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitCode(), 2) << c.file.toStdString() << ": " << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.file.toStdString() << ": " << err;
    }
}
