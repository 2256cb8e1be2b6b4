#include "inputfilters.h"

#include "platform/ui.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kMinus = 45;
constexpr int kPoint = 46;

bool isDigitCode(int c) { return c >= '0' && c <= '9'; }

// The key, or 0 (after saying why) for a point typed into a box that holds one.
int refuseSecondPoint(int keyAscii, const QLineEdit *box)
{
    if (keyAscii == kPoint && box && box->text().contains(QLatin1Char('.'))) {
        ui::MsgBox(QStringLiteral("小数点已经存在"), ui::vbOKOnly);
        return 0;
    }
    return keyAscii;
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
            const int code = common::KeyAsciiOf(static_cast<QKeyEvent *>(event));
            return code != 0 && filter(code) == 0;
        }
        if (event->type() == QEvent::InputMethod) {
            // Text committed by an input method goes through the same filter,
            // character by character; one refused character drops it all.
            const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
            for (QChar c : text)
                if (filter(c.unicode()) == 0)
                    return true;
        }
        return false;
    }

private:
    int filter(int code) const
    {
        return m_keys == common::NumberKeys::Signed ? FilterSignedNumberKey(code, m_box)
                                                    : FilterNumberKey(code, m_box);
    }
    QLineEdit *m_box;
    common::NumberKeys m_keys;
};

} // namespace

int FilterNumberKey(int keyAscii, const QLineEdit *box)
{
    if (!isDigitCode(keyAscii) && keyAscii != kBackspace && keyAscii != kPoint && keyAscii != kEnter) {
        ui::MsgBox(QStringLiteral("只能输入数字和小数点"), ui::vbOKOnly);
        return 0;
    }
    return refuseSecondPoint(keyAscii, box);
}

int FilterSignedNumberKey(int keyAscii, const QLineEdit *box)
{
    if (!isDigitCode(keyAscii) && keyAscii != kBackspace && keyAscii != kPoint && keyAscii != kEnter
        && keyAscii != kMinus)
        return 0;
    return refuseSecondPoint(keyAscii, box);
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
