#include "common/inputfilters.h"

#include "services_fixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const QString kOnlyDigits = QStringLiteral("只能输入数字和小数点");
const QString kPointExists = QStringLiteral("小数点已经存在");

struct KeyCase {
    int key;
    const char *boxText;
    int unsignedResult;
    const char *unsignedMessage;
    int signedResult;
    const char *signedMessage;
};

const KeyCase kKeys[] = {
    {'0', "", '0', "", '0', ""},
    {'9', "12", '9', "", '9', ""},
    {8, "12", 8, "", 8, ""},     // Backspace
    {13, "12", 13, "", 13, ""},  // Enter
    {'.', "12", '.', "", '.', ""},
    {'.', "1.2", 0, "小数点已经存在", 0, "小数点已经存在"},
    {'.', ".", 0, "小数点已经存在", 0, "小数点已经存在"},
    {'-', "", 0, "只能输入数字和小数点", '-', ""},
    {'-', "-12", 0, "只能输入数字和小数点", '-', ""},  // a second minus passes
    {'a', "", 0, "只能输入数字和小数点", 0, ""},
    {' ', "", 0, "只能输入数字和小数点", 0, ""},
    {3, "", 0, "只能输入数字和小数点", 0, ""},    // copy
    {22, "", 0, "只能输入数字和小数点", 0, ""},   // paste
    {27, "", 0, "只能输入数字和小数点", 0, ""},   // Escape
    {0xFF11, "", 0, "只能输入数字和小数点", 0, ""}, // full-width 1
};

TEST(KeyFilters, KeepOrDropEachKeyWithItsMessage)
{
    QLineEdit box;
    for (const KeyCase &c : kKeys) {
        box.setText(QString::fromUtf8(c.boxText));
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(FilterNumberKey(c.key, &box), c.unsignedResult) << c.key << " in " << c.boxText;
            EXPECT_EQ(dialogs.texts().join(u'|'), QString::fromUtf8(c.unsignedMessage)) << c.key;
            if (!dialogs.messages.isEmpty()) {
                EXPECT_EQ(dialogs.messages[0].flags, ui::vbOKOnly);
                EXPECT_EQ(dialogs.messages[0].title, ui::applicationTitle());
            }
        }
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(FilterSignedNumberKey(c.key, &box), c.signedResult) << c.key << " in " << c.boxText;
            EXPECT_EQ(dialogs.texts().join(u'|'), QString::fromUtf8(c.signedMessage)) << c.key;
        }
    }
}

TEST(KeyFilters, SecondPointIsRefusedEvenWhenTheSelectionHoldsTheFirst)
{
    ScriptedDialogs dialogs;
    QLineEdit box;
    box.setText(QStringLiteral("1.5"));
    box.selectAll();
    EXPECT_EQ(FilterNumberKey('.', &box), 0);
    EXPECT_EQ(FilterSignedNumberKey('.', &box), 0);
    EXPECT_EQ(dialogs.texts(), QStringList({kPointExists, kPointExists}));
}

void type(QLineEdit &box, int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&box, &release);
}

TEST(KeyFilters, InstalledFilterKeepsRefusedKeysOutOfTheBox)
{
    ScriptedDialogs dialogs;
    QLineEdit plain, withSign;
    common::InstallNumberKeyFilter(&plain);
    common::InstallNumberKeyFilter(&withSign, common::NumberKeys::Signed);
    const struct {
        int key;
        QString text;
    } keys[] = {{Qt::Key_Minus, QStringLiteral("-")}, {Qt::Key_1, QStringLiteral("1")}, {Qt::Key_A, QStringLiteral("a")},
                {Qt::Key_Period, QStringLiteral(".")}, {Qt::Key_2, QStringLiteral("2")}, {Qt::Key_Period, QStringLiteral(".")},
                {Qt::Key_Minus, QStringLiteral("-")}};
    for (const auto &k : keys) {
        type(plain, k.key, k.text);
        type(withSign, k.key, k.text);
    }
    EXPECT_EQ(plain.text(), QStringLiteral("1.2"));
    EXPECT_EQ(withSign.text(), QStringLiteral("-1.2-"));
    EXPECT_EQ(dialogs.texts(), QStringList({kOnlyDigits, kOnlyDigits, kPointExists, kPointExists, kOnlyDigits}));

    // Editing keys that type no character pass untouched.
    dialogs.clear();
    type(plain, Qt::Key_Left, QString());
    type(plain, Qt::Key_Delete, QString());
    EXPECT_EQ(plain.text(), QStringLiteral("1."));
    type(plain, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(plain.text(), QStringLiteral("1"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Text committed by an input method is filtered the same way.
    QInputMethodEvent fullWidth(QString(), {});
    fullWidth.setCommitString(QStringLiteral("３"));
    QApplication::sendEvent(&plain, &fullWidth);
    QInputMethodEvent digits(QString(), {});
    digits.setCommitString(QStringLiteral("45"));
    QApplication::sendEvent(&plain, &digits);
    EXPECT_EQ(plain.text(), QStringLiteral("145"));
    EXPECT_EQ(dialogs.texts(), QStringList({kOnlyDigits}));
}

TEST(IdCard, FormOnlyChecksLengthDigitsAndLastCharacter)
{
    const struct {
        const char *no;
        bool form;
        bool checkDigit;
    } cases[] = {
        {"110105491231002", true, false},      // 15 digits
        {"11010519491231002X", true, true},    // valid check character X
        {"11010519491231002x", true, true},
        {"110105194912310021", true, false},   // 18 digits, wrong check digit: the form still passes
        {"440524188001010014", true, true},
        {"440524188001010015", true, false},
        {"1101051949123100", false, false},    // 16
        {"1101051949123100212", false, false}, // 19
        {"11010519491231002Y", false, false},
        {"1101051949123100X2", false, false},  // X not last
        {"１10105491231002", false, false},    // a full-width digit
        {"", false, false},
    };
    for (const auto &c : cases) {
        const QString no = QString::fromUtf8(c.no);
        EXPECT_EQ(CheckIdCardNo(no), c.form) << c.no;
        EXPECT_EQ(common::IdCardCheckDigitOk(no), c.checkDigit) << c.no;
    }
}

} // namespace
