// The workstation's ANSI code page, 936 (GBK): files the program writes for
// other Windows-era tools (the logout signal, bank batch files, ini files)
// are in this encoding.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text → code page 936. A character the code page cannot hold becomes '?'.
QByteArray toAnsi(const QString &text);
// Code page 936 → text. A byte sequence that is not valid (a stray trail
// byte, a lead byte cut off at the end) becomes '?'.
QString fromAnsi(const QByteArray &bytes);

} // namespace platform
