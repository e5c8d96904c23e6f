/*
 * Supplies what is needed to replace the program's executable from outside: the check of the
 * target's name, the text of the batch script, and the log file and arguments it is started with.
 * Paths are put into the script as they come, without escaping, so the caller must check the
 * package name and the target first.
 */
#include "sender/app/update/upgrade_batch_script.h"

#include "sender/app/update/update_limits.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace Sender::Upgrade {

bool isUpgradeTarget(const QString& target) {
    if (target.size() < 2) {
        return false;
    }
    // Without a separator both searches give -1, and mid(0) compares the whole text. The larger
    // index wins for mixed paths: in "C:\Apps/Quorvane.exe" the slash is the last one.
    const int separator = std::max(target.lastIndexOf(QLatin1Char('/')), target.lastIndexOf(QLatin1Char('\\')));
    return target.mid(separator + 1).compare(QLatin1String(kUpgradeTargetFileName), Qt::CaseInsensitive) == 0;
}

QByteArray upgradeBatchScript(const QString& packagePath, const QString& packageFileName, const QString& target,
                              const QString& temporaryFolder) {
    // The copy is retried because Windows does not let a running executable be overwritten, and
    // waitfor on a signal serves as the pause. Code page 65001 is UTF-8, matching the bytes
    // written below. The cd must come before del, which gets only the bare file name.
    const QStringList lines{
        QStringLiteral("@ECHO ON"),
        QStringLiteral("chcp 65001"),
        QStringLiteral("set counter=0"),
        QStringLiteral("set threshold=10"),
        QStringLiteral(":loop"),
        QStringLiteral("xcopy /y/v  \"") + packagePath + QStringLiteral("\" \"") + target + QStringLiteral("\" "),
        QStringLiteral("IF %ERRORLEVEL% NEQ 0 ("),
        QStringLiteral(" set /a counter += 1"),
        QStringLiteral(" echo %counter%"),
        QStringLiteral(" IF %counter% GEQ %threshold% goto :finish"),
        QStringLiteral(" waitfor XXX /t 1"),
        QStringLiteral(" goto :loop"),
        QStringLiteral(") ELSE ("),
        QStringLiteral("cd ") + temporaryFolder,
        QStringLiteral("del \"") + packageFileName + QStringLiteral("\""),
        QStringLiteral("waitfor XXX /t 1"),
        QStringLiteral("call \"") + target + QStringLiteral("\" "),
        QStringLiteral(")"),
        QStringLiteral(":finish"),
        QStringLiteral("ECHO finish"),
    };
    QByteArray script;
    for (const QString& line : lines) {
        script += line.toUtf8();
        script += "\r\n";
    }
    return script;
}

QString chooseUpgradeLogFile(const QString& temporaryFolder) {
    for (int number = 0; number <= kMaxUpgradeLogNames; ++number) {
        const QString path = temporaryFolder + (number == 0 ? QStringLiteral("/Upgrade.log")
                                                            : QStringLiteral("/Upgrade_%1.log").arg(number));
        // Append mode creates a missing file and leaves an existing one's content alone; the open
        // is only a trial that the file can be written.
        if (std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "a+b")) {
            std::fclose(file);
            return path;
        }
    }
    return {};
}

QStringList upgradeScriptArguments(const QString& logPath) {
    // The order matters: 2>&1 comes after the redirection to the file, so errors follow the output
    // there.
    return {QStringLiteral(">"), logPath, QStringLiteral("2>&1")};
}

}  // namespace Sender::Upgrade
