#include "settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace common {

namespace {
QString g_path;
}

QString settingsFilePath()
{
    if (!g_path.isEmpty())
        return g_path;
    const QByteArray env = qgetenv("TAVRIN_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Morvessa2011.ini");
}

void setSettingsFilePath(const QString &path) { g_path = path; }

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    QVariant v = s.value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return defaultValue;
    // A value with commas comes back as a list; keep it as the text it was.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

} // namespace common
