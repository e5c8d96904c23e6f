#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Sender::Upgrade {

// The file name of the executable that an installer may overwrite and start.
inline constexpr char kUpgradeTargetFileName[] = "Quorvane.exe";
inline constexpr char kUpgradeBatchFileName[] = "upgrade.bat";

// Whether the target is at least two characters long and its file name (after the last slash
// or backslash) is "Quorvane.exe" in any case.
bool isUpgradeTarget(const QString& target);

// The installer script, UTF-8 without byte-order mark, every line ended by CR LF: it copies the
// package over the target up to ten times a second apart, then deletes the package from the
// temporary folder and starts the target. `packagePath` is given with native separators,
// `temporaryFolder` as Qt gives it.
QByteArray upgradeBatchScript(const QString& packagePath, const QString& packageFileName, const QString& target,
                              const QString& temporaryFolder);

// Opens (for appending, as "a+b") and closes "Upgrade.log" in the folder, else "Upgrade_1.log",
// "Upgrade_2.log" and so on up to kMaxUpgradeLogNames; the path of the first that opened, empty
// when none did.
QString chooseUpgradeLogFile(const QString& temporaryFolder);

// The arguments that send the script's output and errors to the file.
QStringList upgradeScriptArguments(const QString& logPath);

}  // namespace Sender::Upgrade
