#include "inputfilters.h"

#include "platform/ui.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kMinus = 45;
constexpr int kPoint = 46;
constexpr int kPaste = 22; // Ctrl+V

bool isDigitCode(int c) { return c >= '0' && c <= '9'; }

// The key, or 0 (after saying why) for a point typed where the text holds one.
int refuseSecondPoint(int keyAscii, const QString &text)
{
    if (keyAscii == kPoint && text.contains(QLatin1Char('.'))) {
        ui::MsgBox(QStringLiteral("小数点已经存在"), ui::vbOKOnly);
        return 0;
    }
    return keyAscii;
}

// FilterNumberKey and FilterSignedNumberKey against `text`, the text the key
// goes into.
int filterUnsigned(int keyAscii, const QString &text)
{
    if (!isDigitCode(keyAscii) && keyAscii != kBackspace && keyAscii != kPoint && keyAscii != kEnter) {
        ui::MsgBox(QStringLiteral("只能输入数字和小数点"), ui::vbOKOnly);
        return 0;
    }
    return refuseSecondPoint(keyAscii, text);
}

int filterSigned(int keyAscii, const QString &text)
{
    if (!isDigitCode(keyAscii) && keyAscii != kBackspace && keyAscii != kPoint && keyAscii != kEnter
        && keyAscii != kMinus)
        return 0;
    return refuseSecondPoint(keyAscii, text);
}

class NumberKeyFilter : public QObject {
public:
    NumberKeyFilter(QLineEdit *box, common::NumberKeys keys) : QObject(box), m_box(box), m_keys(keys) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // What a paste would put in goes through the filter as typed.
            if (key->matches(QKeySequence::Paste))
                return !takes(QGuiApplication::clipboard()->text());
            const int code = common::KeyAsciiOf(key);
            return code != 0 && filter(code, m_box->text()) == 0;
        }
        // Text committed by an input method goes through the same filter.
        if (event->type() == QEvent::InputMethod)
            return !takes(static_cast<QInputMethodEvent *>(event)->commitString());
        return false;
    }

private:
    // Whether `text` may go into the box in place of its selection: each
    // character through the filter against what stays of the box and the
    // text before it (a point refused where one stays outside the selection
    // or came earlier in the text); one refused character (said as its key
    // would be) drops it all.
    bool takes(const QString &text) const
    {
        QString staying = m_box->text();
        if (m_box->hasSelectedText())
            staying.remove(m_box->selectionStart(), m_box->selectedText().size());
        for (qsizetype i = 0; i < text.size(); ++i)
            if (filter(text.at(i).unicode(), staying + text.left(i)) == 0)
                return false;
        return true;
    }

    int filter(int code, const QString &into) const
    {
        return m_keys == common::NumberKeys::Signed ? filterSigned(code, into) : filterUnsigned(code, into);
    }
    QLineEdit *m_box;
    common::NumberKeys m_keys;
};

} // namespace

int FilterNumberKey(int keyAscii, const QLineEdit *box)
{
    return filterUnsigned(keyAscii, box ? box->text() : QString());
}

int FilterSignedNumberKey(int keyAscii, const QLineEdit *box)
{
    return filterSigned(keyAscii, box ? box->text() : QString());
}

bool CheckIdCardNo(const QString &idCardNo)
{
    const qsizetype n = idCardNo.size();
    if (n != 15 && n != 18)
        return false;
    for (qsizetype i = 0; i + 1 < n; ++i)
        if (idCardNo[i] < u'0' || idCardNo[i] > u'9')
            return false;
    const QChar last = idCardNo[n - 1];
    return (last >= u'0' && last <= u'9') || last == u'x' || last == u'X';
}

namespace common {

bool IdCardCheckDigitOk(const QString &idCardNo)
{
    if (idCardNo.size() != 18 || !CheckIdCardNo(idCardNo))
        return false;
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char checks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (idCardNo[i].unicode() - u'0') * weights[i];
    return idCardNo[17].toUpper() == QLatin1Char(checks[sum % 11]);
}

int KeyAsciiOf(const QKeyEvent *event)
{
    // A paste is Ctrl+V's character, whichever keys ask for it; any other key
    // with Ctrl held (Shift aside) is a shortcut (select all, copy, undo), no
    // character typed, as the box itself takes it. Alt and Meta keys that a
    // menu or shortcut does not take type their text into the box, so they
    // are filtered as typed; without a text (Alt+Left) they pass.
    if (event->matches(QKeySequence::Paste))
        return kPaste;
    if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::ControlModifier)
        return 0;
    switch (event->key()) {
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    // Keys that type nothing printable on their own (Delete's DEL on some
    // platforms) are no key presses of a text box.
    return c == 0x7f ? 0 : c;
}

QObject *InstallNumberKeyFilter(QLineEdit *box, NumberKeys keys)
{
    auto *filter = new NumberKeyFilter(box, keys);
    box->installEventFilter(filter);
    return filter;
}

} // namespace common
