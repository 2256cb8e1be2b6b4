/*
 * Checks which input a number box accepts and whether an ID card number is well formed. The filter
 * functions are first called directly with a table of keys; then the same rules are driven through
 * Qt events sent to line edits with the filter installed, as typed keys, input method text,
 * shortcuts and pastes. After each step the box's text and the messages recorded by
 * ScriptedDialogs are compared with the expected ones. Messages pile up in that object, so the
 * tests clear it or make a new one before a fresh comparison. The ID card checks need neither a
 * box nor dialogs.
 */
#include "common/inputfilters.h"

#include "services_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const QString kOnlyDigits = QStringLiteral("只能输入数字和小数点");
const QString kPointExists = QStringLiteral("小数点已经存在");

// One key with its outcome in both filters. A result equal to the key lets it through, 0 drops it,
// and an empty message means that no dialog may appear.
struct KeyCase {
    // A character code as typed, not a Qt::Key value; hence 8 for Backspace and 0xFF11 for a
    // full-width digit.
    int key;
    const char *boxText;
    int unsignedResult;
    const char *unsignedMessage;
    int signedResult;
    const char *signedMessage;
};

// The filters differ in two ways: the signed one accepts a minus wherever it is typed, and it
// drops other foreign characters silently where the unsigned one shows a message. A second point
// is refused with a message by both.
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
            // A block of its own for each filter ends the first dialogs object before the second
            // is made, so each call starts with no messages.
            ScriptedDialogs dialogs;
            EXPECT_EQ(FilterNumberKey(c.key, &box), c.unsignedResult) << c.key << " in " << c.boxText;
            // Joining makes one comparison cover both cases: no message gives an empty string, and
            // an unexpected second message would show up after a bar.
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
    // Typing would replace the selected "1.5" and its point, yet the functions look at the whole
    // text of the box and refuse. A paste or an input method's text, tested further down, is
    // judged without the selected part.
    box.selectAll();
    EXPECT_EQ(FilterNumberKey('.', &box), 0);
    EXPECT_EQ(FilterSignedNumberKey('.', &box), 0);
    EXPECT_EQ(dialogs.texts(), QStringList({kPointExists, kPointExists}));
}

// Sends a key press and release as the keyboard would. The text argument is what the key types and
// stays empty for keys like Left. sendEvent returns after the box has handled the event, so
// callers can check the result at once.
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
    // Without a second argument the filter is the unsigned one, as the refused minus signs below
    // show.
    common::InstallNumberKeyFilter(&plain);
    common::InstallNumberKeyFilter(&withSign, common::NumberKeys::Signed);
    const struct {
        int key;
        QString text;
    } keys[] = {{Qt::Key_Minus, QStringLiteral("-")}, {Qt::Key_1, QStringLiteral("1")}, {Qt::Key_A, QStringLiteral("a")},
                {Qt::Key_Period, QStringLiteral(".")}, {Qt::Key_2, QStringLiteral("2")}, {Qt::Key_Period, QStringLiteral(".")},
                {Qt::Key_Minus, QStringLiteral("-")}};
    // Both boxes get every key in turn, the unsigned one first, which fixes the order of the
    // messages checked below.
    for (const auto &k : keys) {
        type(plain, k.key, k.text);
        type(withSign, k.key, k.text);
    }
    EXPECT_EQ(plain.text(), QStringLiteral("1.2"));
    EXPECT_EQ(withSign.text(), QStringLiteral("-1.2-"));
    // In order: the unsigned box refuses the first minus and the letter, both boxes refuse the
    // second point, and the unsigned box refuses the last minus. The signed box drops the letter
    // without a message.
    EXPECT_EQ(dialogs.texts(), QStringList({kOnlyDigits, kOnlyDigits, kPointExists, kPointExists, kOnlyDigits}));

    // Editing keys that type no character pass untouched.
    dialogs.clear();
    // Left puts the cursor between the point and the 2, so Delete removes the 2 and leaves "1.";
    // Backspace then removes the point.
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
    // The refused full-width digit left the box at "1" with the cursor at its end, so 45 gives
    // "145" and the refusal's message stays the only one.
    QApplication::sendEvent(&plain, &digits);
    EXPECT_EQ(plain.text(), QStringLiteral("145"));
    EXPECT_EQ(dialogs.texts(), QStringList({kOnlyDigits}));

    // Committed over a selection, the text takes its place.
    dialogs.clear();
    // Judged against the old text the new point would be a second one; it passes because the
    // selected point is about to go.
    plain.setText(QStringLiteral("1.5"));
    plain.selectAll();
    QInputMethodEvent over(QString(), {});
    over.setCommitString(QStringLiteral("2.5"));
    QApplication::sendEvent(&plain, &over);
    EXPECT_EQ(plain.text(), QStringLiteral("2.5"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// Shortcuts are no typed characters: select all, copy, cut, undo and Alt
// or Meta with a key that types nothing reach the box without a word; a
// paste's text goes through the filter as if typed, all or nothing.
TEST(KeyFilters, ShortcutsPassAndAPasteIsFilteredAsTyped)
{
    ScriptedDialogs dialogs;
    for (const common::NumberKeys keys : {common::NumberKeys::Unsigned, common::NumberKeys::Signed}) {
        dialogs.clear();
        QLineEdit box;
        common::InstallNumberKeyFilter(&box, keys);
        box.setText(QStringLiteral("12.5"));
        const struct {
            const char *what;
            int key;
            QString text; // as the keyboard gives it
            Qt::KeyboardModifiers mods;
            const char *boxAfter;
            // A null pointer means the selection isn't compared for that row.
            const char *selected;
        } shortcuts[] = {
            {"Ctrl+A", Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier, "12.5", "12.5"},
            {"Ctrl+C", Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier, "12.5", "12.5"},
            {"Ctrl+X", Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier, "", ""},
            {"Ctrl+Z", Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier, "12.5", nullptr},
            {"Ctrl+Shift+Left", Qt::Key_Left, QString(), Qt::ControlModifier | Qt::ShiftModifier, "12.5", nullptr},
            {"Alt+Left", Qt::Key_Left, QString(), Qt::AltModifier, "12.5", nullptr},
            {"Meta+Home", Qt::Key_Home, QString(), Qt::MetaModifier, "12.5", nullptr},
            {"Shift+End", Qt::Key_End, QString(), Qt::ShiftModifier, "12.5", "12.5"},
        };
        // The rows share one box and depend on their order: Ctrl+A makes the selection that copy
        // and cut work on, and Ctrl+Z brings back what the cut removed. Their control characters
        // would be refused as typed keys, as code 3 is in the first table, so the filter has to
        // recognise the shortcut first.
        for (const auto &k : shortcuts) {
            type(box, k.key, k.text, k.mods);
            EXPECT_EQ(box.text(), QString::fromUtf8(k.boxAfter)) << k.what;
            if (k.selected) {
                EXPECT_EQ(box.selectedText(), QString::fromUtf8(k.selected)) << k.what;
            }
        }
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        // Alt with a letter that no menu takes would type the letter: filtered.
        box.end(false);
        type(box, Qt::Key_F, QStringLiteral("f"), Qt::AltModifier);
        EXPECT_EQ(box.text(), QStringLiteral("12.5"));
        EXPECT_EQ(dialogs.texts().join(u'|'), keys == common::NumberKeys::Signed ? QString() : kOnlyDigits);

        const struct {
            const char *clipboard;
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            const char *boxAfter;
            const char *message;
        } pastes[] = {
            {"3", Qt::Key_V, Qt::ControlModifier, "12.53", ""},
            {"4", Qt::Key_Insert, Qt::ShiftModifier, "12.534", ""},
            {"5a", Qt::Key_V, Qt::ControlModifier, "12.534", keys == common::NumberKeys::Signed ? "" : "只能输入数字和小数点"},
            {".6", Qt::Key_V, Qt::ControlModifier, "12.534", "小数点已经存在"},
        };
        // The accepted pastes add up: "12.5" becomes "12.53" and then "12.534". The refused ones
        // leave that text as it is; from "5a" not even the 5 gets in.
        for (const auto &p : pastes) {
            dialogs.clear();
            QGuiApplication::clipboard()->setText(QString::fromUtf8(p.clipboard));
            box.end(false);
            // Ctrl+V arrives with the control character 0x16, Shift+Insert with no text; both must
            // lead to the same filtered paste.
            type(box, p.key, p.key == Qt::Key_V ? QStringLiteral("\x16") : QString(), p.mods);
            EXPECT_EQ(box.text(), QString::fromUtf8(p.boxAfter)) << p.clipboard;
            EXPECT_EQ(dialogs.texts().join(u'|'), QString::fromUtf8(p.message)) << p.clipboard;
        }
        // A paste takes the place of the selection: it is judged against
        // what stays of the box around it.
        const struct {
            const char *box;
            // Selecting 3 characters from position 1 of "12.5" leaves "1", so "3.4" gives "13.4".
            // Selecting the first two leaves ".5", whose point makes the one in "3.4" a second.
            int from, length; // the selection
            const char *clipboard;
            const char *boxAfter;
            const char *message;
        } overSelections[] = {
            {"12.5", 0, 4, "1.2", "1.2", ""},
            {"12.5", 1, 3, "3.4", "13.4", ""},
            {"12.5", 0, 2, "3.4", "12.5", "小数点已经存在"},
            {"12.5", 3, 1, ".7", "12.5", "小数点已经存在"},
        };
        for (const auto &p : overSelections) {
            dialogs.clear();
            box.setText(QString::fromUtf8(p.box));
            // Has to follow setText, which clears the selection.
            box.setSelection(p.from, p.length);
            QGuiApplication::clipboard()->setText(QString::fromUtf8(p.clipboard));
            type(box, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
            EXPECT_EQ(box.text(), QString::fromUtf8(p.boxAfter)) << p.clipboard << " over " << p.from << "+" << p.length;
            EXPECT_EQ(dialogs.texts().join(u'|'), QString::fromUtf8(p.message)) << p.clipboard;
        }
        // Two points in the pasted text alone.
        dialogs.clear();
        // With an empty box no point can come from the text around the paste, so the refusal is
        // due to the pasted text itself.
        box.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("1.2.3"));
        type(box, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        EXPECT_EQ(box.text(), QString());
        EXPECT_EQ(dialogs.texts(), QStringList{kPointExists});
    }
}

// Two separate checks on the same numbers. The form accepts 15 digits, or 17 digits followed by a
// digit or an X in either case; the check digit test needs 18 characters and a matching last one.
// A number can therefore pass the first and fail the second.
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
        // Decoding from UTF-8 makes the full-width digit a single character, so that number has
        // the right length of 15 and is refused for the digit alone.
        const QString no = QString::fromUtf8(c.no);
        EXPECT_EQ(CheckIdCardNo(no), c.form) << c.no;
        EXPECT_EQ(common::IdCardCheckDigitOk(no), c.checkDigit) << c.no;
    }
}

} // namespace
