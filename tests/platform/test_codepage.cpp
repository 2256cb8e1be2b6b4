#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage936, EncodesAndDecodes)
{
    struct Case { const char *text; QByteArray bytes; };
    const Case cases[] = {
        {"注销\r\n", QByteArray("\xd7\xa2\xcf\xfa\r\n")},
        {"ASCII 123|x", QByteArray("ASCII 123|x")},
        {"现金_20240305.TXT", QByteArray("\xcf\xd6\xbd\xf0_20240305.TXT")},
        {"€", QByteArray("\x80")},
        {"", QByteArray()},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(platform::toAnsi(text), c.bytes) << c.text;
        EXPECT_EQ(platform::fromAnsi(c.bytes), text) << c.text;
    }
}

TEST(CodePage936, WhatDoesNotFitBecomesAQuestionMark)
{
    // Characters outside the code page, one '?' each, the rest kept.
    EXPECT_EQ(platform::toAnsi(QString::fromUtf8("a\xf0\x9d\x84\x9e" "b")), QByteArray("a?b"));   // U+1D11E
    EXPECT_EQ(platform::toAnsi(QString::fromUtf8("中\xe2\x98\x83文")), QByteArray("\xd6\xd0?\xce\xc4"));
    // A lead byte cut off at the end.
    EXPECT_EQ(platform::fromAnsi(QByteArray("ab\xd6")), QStringLiteral("ab?"));
    EXPECT_EQ(platform::fromAnsi(QByteArray("\xd6\xd0\xce")), QString::fromUtf8("中?"));
    // Bytes that start no character.
    EXPECT_EQ(platform::fromAnsi(QByteArray("x\xffy")), QStringLiteral("x?y"));
}
