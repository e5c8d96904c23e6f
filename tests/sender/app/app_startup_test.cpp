// The program's start-up as a user meets it: the program runs on Qt's offscreen platform with a
// home folder of the test's own, inside a process namespace of its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kStartLimitMs = 30000;

// Runs a shell script in new user, process and network namespaces with /proc of their own (the
// program's discovery sends nothing beyond it); the script sees the program as $PROGRAM and its
// home as $HOME.
class IsolatedRun {
public:
    explicit IsolatedRun(const QString& program) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), mHome.path());
        environment.insert(QStringLiteral("PROGRAM"), program);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The offscreen platform has no OpenGL: Qt Quick draws in software.
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.remove(QStringLiteral("USER"));
        environment.insert(QStringLiteral("USERNAME"), QStringLiteral("presenter"));
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
    }

    static bool namespacesAvailable() {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"),
                     QStringLiteral("--net"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
                     QStringLiteral("true")});
        return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    // The script's output; its exit code in exitCode.
    QString run(const QString& script, int limitMs = kStartLimitMs) {
        mProcess.start(QStringLiteral("unshare"),
                       {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"),
                        QStringLiteral("--net"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
                        QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
        if (!mProcess.waitForFinished(limitMs)) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
        exitCode = mProcess.exitCode();
        return QString::fromUtf8(mProcess.readAll());
    }

    QString home() const { return mHome.path(); }
    int exitCode = -1000;

private:
    QTemporaryDir mHome;
    QProcess mProcess;
};

// Starts the program in the background, waits (bounded) until its bridge is open, then runs `then`.
QString afterOpen(const QString& arguments, const QString& then) {
    return QStringLiteral(
               "\"$PROGRAM\" %1 > \"$HOME/first.log\" 2>&1 &\n"
               "first=$!\n"
               "i=0\n"
               "until grep -q 'NativeUiManager:: open --' \"$HOME/first.log\"; do\n"
               "  i=$((i+1)); [ $i -gt 400 ] && { echo 'the program did not open'; cat \"$HOME/first.log\"; exit 3; }\n"
               "  sleep 0.05\n"
               "done\n"
               "%2\n"
               "kill -0 $first || { echo 'the first program ended by itself'; exit 4; }\n"
               "kill $first; wait $first\n"
               "exit 0\n")
        .arg(arguments, then);
}

}  // namespace

class AppStartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!IsolatedRun::namespacesAvailable())
            QSKIP("no process namespace of its own can be made here");
    }

    void argumentsAreLoggedAndNeverReachQt();
    void secondInstanceLogsRepeatedExecutionAndEndsWithZero();
    void mainWindowWithoutRootObjectEndsWithMinusOne();
};

void AppStartupTest::argumentsAreLoggedAndNeverReachQt() {
    IsolatedRun run(QStringLiteral(SENDER_PLACEHOLDER_PROGRAM));
    // "-platform" would end the program if Qt read it: there is no such plug-in.
    const QString output = run.run(
        afterOpen(QStringLiteral("-platform no-such-plugin 'two words'"), QStringLiteral("cat \"$HOME/first.log\"")));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("arg[ 0 ] =  ") + QStringLiteral(SENDER_PLACEHOLDER_PROGRAM)),
             qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("arg[ 1 ] =  -platform")));
    QVERIFY(output.contains(QStringLiteral("arg[ 2 ] =  no-such-plugin")));
    QVERIFY(output.contains(QStringLiteral("arg[ 3 ] =  two words")));
    QVERIFY(output.contains(QStringLiteral("gWindowsUpgradeTarget =  \"/bin/sh\"")) ||
            output.contains(QStringLiteral("gWindowsUpgradeTarget =  \"/usr/bin/dash\"")));
    // The placeholder main window drove the bridge: discovery is listing receivers.
    QVERIFY(output.contains(QStringLiteral("STATE_START_DEVICE_DISCOVERY")));
    // The user name fell back to USERNAME and was written to the settings.
    QVERIFY(output.contains(QStringLiteral("The default user name will set to  presenter")));
    // The log file is in the home folder too.
    QVERIFY(!QDir(run.home() + QStringLiteral("/.quorvane")).entryList({QStringLiteral("*.log")}).isEmpty());
}

void AppStartupTest::secondInstanceLogsRepeatedExecutionAndEndsWithZero() {
    IsolatedRun run(QStringLiteral(SENDER_PLACEHOLDER_PROGRAM));
    const QString output = run.run(
        afterOpen(QString(), QStringLiteral("\"$PROGRAM\" > \"$HOME/second.log\" 2>&1; echo \"second ended with $?\"\n"
                                            "cat \"$HOME/second.log\"")));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("second ended with 0")), qPrintable(output));
    const QString second = output.mid(output.indexOf(QStringLiteral("second ended with")));
    QVERIFY(second.contains(QStringLiteral("Repeated Execution")));
    // Refused before any window or service: the bridge was never made, nothing was loaded.
    QVERIFY(!second.contains(QStringLiteral("NativeUiManager:: open")));
    QVERIFY(!second.contains(QStringLiteral("stateChangeNotify")));
}

void AppStartupTest::mainWindowWithoutRootObjectEndsWithMinusOne() {
    IsolatedRun run(QStringLiteral(SENDER_BROKEN_PROGRAM));
    const QString output = run.run(QStringLiteral("\"$PROGRAM\"; echo \"ended with $?\""));
    QVERIFY2(output.contains(QStringLiteral("ended with 255")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("NoSuchRootType")));
}

QTEST_GUILESS_MAIN(AppStartupTest)
#include "app_startup_test.moc"
