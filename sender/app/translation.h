#pragma once

#include <QString>

// The resource path of the translation for the default (system) locale's language; ":/en.qm"
// for a language without one. Logs "locale language" with the language first.
QString translationFileForLocale();
