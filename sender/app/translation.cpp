/*
 * Picks the resource path of the translation that fits the default QLocale; loading it is left to
 * the caller.
 */
#include "sender/app/translation.h"

#include <QDebug>
#include <QHash>
#include <QLocale>

QString translationFileForLocale() {
    const QLocale locale;
    qDebug() << "locale language" << locale.language();
    // Built once, on the first call. The file names do not follow the locale's language code
    // (Czech is "cz", Japanese "jp"), so they cannot be derived from its name. Keys are languages
    // without a territory: pt_BR and pt_PT both give ":/pt.qm".
    static const QHash<int, QString> kFiles = {
        {QLocale::Czech, QStringLiteral(":/cz.qm")},
        {QLocale::German, QStringLiteral(":/de.qm")},
        {QLocale::Danish, QStringLiteral(":/dk.qm")},
        {QLocale::Spanish, QStringLiteral(":/es.qm")},
        {QLocale::Finnish, QStringLiteral(":/fi.qm")},
        {QLocale::French, QStringLiteral(":/fr.qm")},
        {QLocale::Hungarian, QStringLiteral(":/hu.qm")},
        {QLocale::Italian, QStringLiteral(":/it.qm")},
        {QLocale::Japanese, QStringLiteral(":/jp.qm")},
        {QLocale::Korean, QStringLiteral(":/kr.qm")},
        {QLocale::Dutch, QStringLiteral(":/nl.qm")},
        {QLocale::NorwegianBokmal, QStringLiteral(":/no.qm")},
        {QLocale::NorwegianNynorsk, QStringLiteral(":/no.qm")},
        {QLocale::Polish, QStringLiteral(":/pl.qm")},
        {QLocale::Portuguese, QStringLiteral(":/pt.qm")},
        {QLocale::Romanian, QStringLiteral(":/ro.qm")},
        {QLocale::Russian, QStringLiteral(":/ru.qm")},
        {QLocale::Arabic, QStringLiteral(":/sa.qm")},
        {QLocale::Swedish, QStringLiteral(":/se.qm")},
        {QLocale::Thai, QStringLiteral(":/th.qm")},
        {QLocale::Turkish, QStringLiteral(":/tr.qm")},
        {QLocale::Vietnamese, QStringLiteral(":/vn.qm")},
    };
    // Chinese is the one language decided by the full locale name: zh_CN has its own file, and
    // others such as zh_HK get ":/zh_TW.qm".
    if (locale.language() == QLocale::Chinese)
        return locale.name() == QLatin1String("zh_CN") ? QStringLiteral(":/zh_CN.qm") : QStringLiteral(":/zh_TW.qm");
    // English has no entry and reaches its file through the fallback, as does a language that is
    // not listed.
    return kFiles.value(locale.language(), QStringLiteral(":/en.qm"));
}
