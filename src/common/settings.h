// The per-user program settings (application "Morvessa2011"): an INI file in
// the user's configuration folder. The program only reads it; a missing key
// reads as "".
#pragma once

#include <QString>

namespace common {

// The settings file: $XDG_CONFIG_HOME/Morvessa2011.ini unless set otherwise.
QString settingsFilePath();
// Points the settings at another file (tests, tools/run's demo settings).
void setSettingsFilePath(const QString &path);

// VB's GetSetting for this program's application name.
QString GetSetting(const QString &section, const QString &key, const QString &defaultValue = QString());

} // namespace common
